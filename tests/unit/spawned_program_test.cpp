#include "command_output.h"
#include "posix/copy_command.h"
#include "posix/spawned_program.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Each way a program is run and waited for: the clipboard programs and the calls to the
// notification server. `timesOut` runs `argv` with `limit` and tells whether the run ended as
// one that took too long.
struct TimedRun {
    const char* name;
    bool (*timesOut)(const std::vector<std::string>& argv, milliseconds limit,
                     std::string& failure);
};

void PrintTo(const TimedRun& run, std::ostream* stream) {
    *stream << run.name;
}

const TimedRun timedRuns[] = {
    {"RunCopyCommand",
     [](const std::vector<std::string>& argv, milliseconds limit, std::string& failure) {
         return runCopyCommand(argv, "", limit, failure) == ProgramEnd::timedOut;
     }},
    {"RunForOutput",
     [](const std::vector<std::string>& argv, milliseconds limit, std::string& failure) {
         std::string output;
         return !runForOutput(argv, limit, output, failure);
     }},
};

class AtTheLimit : public ::testing::TestWithParam<TimedRun> {};

// A program that hangs, such as wl-copy without keyboard focus or a call to a bus that never
// answers, and what it started, are ended at the limit, so that nothing of theirs can act after
// the caller has returned; a process it started that held the program's pipes open must not
// hold the caller either.
TEST_P(AtTheLimit, EndsTheProgramAndEverythingItStarted) {
    fixtures::TempDir folder;
    const std::string late = folder.path("late");
    std::string failure;
    const auto start = Clock::now();

    EXPECT_TRUE(GetParam().timesOut({"sh", "-c", "(sleep 1; echo late > \"$0\") & sleep 30", late},
                                    milliseconds(300), failure));

    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, milliseconds(300));
    EXPECT_LT(waited, milliseconds(900));
    EXPECT_EQ(failure, "sh did not finish within 0.3 s");
    std::this_thread::sleep_for(milliseconds(1500));
    EXPECT_FALSE(std::filesystem::exists(late)) << "a process the program started lived on";
}

INSTANTIATE_TEST_SUITE_P(Runs, AtTheLimit, ::testing::ValuesIn(timedRuns),
                         [](const ::testing::TestParamInfo<TimedRun>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
