// The end-to-end tests lean on two properties of the process runner; these cases show that
// the runner can see the faults those tests are there to catch.
#include "process.h"

#include <gtest/gtest.h>

namespace {

using namespace testsupport;

// A program that exits at once but leaves a child holding its standard output, like a
// clipboard holder that forgot to let go of the caller's pipe.
const std::vector<std::string> exitsLeavingChildOnOutput{"sh", "-c", "sleep 5 & exit 7"};

TEST(ProcessRunner, CaptureWaitsForEveryWriterOfTheOutputPipes) {
    RunOptions options;
    options.timeout = std::chrono::seconds(1);

    const RunResult run = runProcess(exitsLeavingChildOnOutput, options);

    EXPECT_TRUE(run.timedOut) << run;
    EXPECT_TRUE(run.exited && run.exitStatus == 7) << "the program's own exit is still known\n"
                                                   << run;
}

TEST(ProcessRunner, DiscardedOutputEndsWithTheProgram) {
    RunOptions options;
    options.output = OutputMode::Discard;
    options.timeout = std::chrono::seconds(20);

    const RunResult run = runProcess(exitsLeavingChildOnOutput, options);

    EXPECT_FALSE(run.timedOut) << run;
    EXPECT_TRUE(run.exited && run.exitStatus == 7) << run;
}

TEST(ProcessRunner, EnvironmentChangesSetAndRemoveVariables) {
    RunOptions options;
    options.environment = {"SHOTNOTE_HARNESS_SET=set value", "HOME"};

    const RunResult run = runProcess(
        {"sh", "-c", "printf '%s|%s' \"$SHOTNOTE_HARNESS_SET\" \"${HOME-unset}\""}, options);

    EXPECT_EQ(run.out, "set value|unset") << run;
}

TEST(ProcessRunner, ZombieCheckSeesAChildUntilItIsReaped) {
    SpawnOptions options;
    ChildProcess child({"sh", "-c", "exit 0"}, options);

    // Nothing reaps the child until running() asks, so it lingers as our zombie.
    EXPECT_TRUE(waitUntil([] { return hasUnreapedZombieOf("/nonexistent/program"); },
                          std::chrono::seconds(5)));
    EXPECT_TRUE(waitUntil([&] { return !child.running(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(hasUnreapedZombieOf("/nonexistent/program"));
}

TEST(ProcessRunner, MissingProgramIsAnErrorNotAnEmptyResult) {
    EXPECT_THROW(runProcess({"/nonexistent/program"}), std::runtime_error);
    EXPECT_THROW(runProcess({"no-such-program-in-path"}), std::runtime_error);
}

} // namespace
