#include "command_output.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(RunForOutput, GivesTheOutputOrWhatTheProgramSaidOfItsFailure) {
    std::string output;
    std::string failure;
    EXPECT_TRUE(
        runForOutput({"sh", "-c", "echo '(uint32 7,)'"}, milliseconds(20000), output, failure))
        << failure;
    EXPECT_EQ(output, "(uint32 7,)\n");

    EXPECT_FALSE(runForOutput({"sh", "-c", "echo first >&2; echo 'No such name' >&2; exit 1"},
                              milliseconds(20000), output, failure));
    EXPECT_EQ(failure, "sh: No such name");
}

// A call that hangs, such as one to a bus that never answers, and what it started, are ended at
// the limit; a process it started that held the output pipes open must not hold the caller.
TEST(RunForOutput, AtTheLimitEndsTheProgramAndEverythingItStarted) {
    fixtures::TempDir folder;
    const std::string late = folder.path("late");
    std::string output;
    std::string failure;
    const auto start = Clock::now();

    EXPECT_FALSE(runForOutput({"sh", "-c", "(sleep 1; echo late > \"$0\") & sleep 30", late},
                              milliseconds(300), output, failure));

    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, milliseconds(300));
    EXPECT_LT(waited, milliseconds(900));
    EXPECT_EQ(failure, "sh did not finish within 0.3 s");
    std::this_thread::sleep_for(milliseconds(1500));
    EXPECT_FALSE(std::filesystem::exists(late)) << "a process the program started lived on";
}

} // namespace
