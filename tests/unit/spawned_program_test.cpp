#include "posix/copy_command.h"
#include "posix/spawned_program.h"

#include "fixtures.h"
#include "process.h"
#include "process_inspection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A program that hangs, such as wl-copy without keyboard focus, and what it started, are ended at
// the limit, so that nothing of theirs can act after the caller has returned; a process it started
// that held the program's pipes open must not hold the caller either.
TEST(CopyCommandAtTheLimit, EndsTheProgramAndEverythingItStarted) {
    fixtures::TempDir folder;
    const std::string started = folder.path("started");
    std::string failure;
    const auto start = Clock::now();

    EXPECT_EQ(runCopyCommand({"sh", "-c", "sleep 30 & echo $! > \"$0\"; sleep 30", started}, "",
                             milliseconds(300), failure),
              ProgramEnd::timedOut);

    // Ending the program's process group and reaping the program take milliseconds; the rest
    // of the margin is for a loaded machine, where the sanitizers' build runs too.
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, milliseconds(300));
    EXPECT_LT(waited, milliseconds(300 + 2000));
    EXPECT_EQ(failure, "sh did not finish within 0.3 s");
    const pid_t background = std::stoi(fixtures::readFileBytes(started));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return testsupport::executableOf(background).empty(); }, std::chrono::seconds(5)))
        << "the process " << background << " that the program started lived on";
}

} // namespace
