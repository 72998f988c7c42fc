#include "posix/copy_command.h"
#include "posix/spawned_program.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A program that hangs, such as wl-copy without keyboard focus, and what it started, are ended at
// the limit, so that nothing of theirs can act after the caller has returned; a process it started
// that held the program's pipes open must not hold the caller either.
TEST(CopyCommandAtTheLimit, EndsTheProgramAndEverythingItStarted) {
    fixtures::TempDir folder;
    const std::string late = folder.path("late");
    std::string failure;
    const auto start = Clock::now();

    EXPECT_EQ(runCopyCommand({"sh", "-c", "(sleep 1; echo late > \"$0\") & sleep 30", late}, "",
                             milliseconds(300), failure),
              ProgramEnd::timedOut);

    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, milliseconds(300));
    EXPECT_LT(waited, milliseconds(900));
    EXPECT_EQ(failure, "sh did not finish within 0.3 s");
    std::this_thread::sleep_for(milliseconds(1500));
    EXPECT_FALSE(std::filesystem::exists(late)) << "a process the program started lived on";
}

} // namespace
