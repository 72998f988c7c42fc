// The end-to-end tests lean on properties of the process runner and of the zombie check; these
// cases show that they can see the faults those tests are there to catch. And the breaker of
// GNOME Shell's stalled spawns ends only what it is there for.
#include "process.h"
#include "process_inspection.h"
#include "stalled_spawn_breaker.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
    EXPECT_TRUE(
        waitUntil([] { return !unreapedZombieChildrenOf({}).empty(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(waitUntil([&] { return !child.running(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(unreapedZombieChildrenOf({}).empty());
}

// Two programs that each leave a child unreaped, one of them started as the test's own (as a
// test's processes carry its display), the other as another test's: only the first counts.
TEST(ProcessRunner, ZombieCheckSeesTheTestsOwnProcessesAlone) {
    // `true` ends at once, and sleep, which takes the shell's place, never reaps it.
    const std::vector<std::string> leavesAZombie{"sh", "-c", "true & exec sleep 30"};
    SpawnOptions ours;
    ours.environment = {"SHOTNOTE_HARNESS_OWNER=this test"};
    SpawnOptions theirs;
    theirs.environment = {"SHOTNOTE_HARNESS_OWNER=another test"};
    ChildProcess ourParent(leavesAZombie, ours);
    ChildProcess theirParent(leavesAZombie, theirs);
    const auto zombiesOf = [](const std::string& owner) {
        return unreapedZombieChildrenOf(livePidsWithEnvironment("SHOTNOTE_HARNESS_OWNER", owner));
    };

    ASSERT_TRUE(
        waitUntil([&] { return zombiesOf("another test").size() == 1; }, std::chrono::seconds(5)));
    EXPECT_TRUE(
        waitUntil([&] { return zombiesOf("this test").size() == 1; }, std::chrono::seconds(5)));
    EXPECT_NE(zombiesOf("this test"), zombiesOf("another test"));
}

TEST(ProcessRunner, MissingProgramIsAnErrorNotAnEmptyResult) {
    EXPECT_THROW(runProcess({"/nonexistent/program"}), std::runtime_error);
    EXPECT_THROW(runProcess({"no-such-program-in-path"}), std::runtime_error);
}

TEST(StalledSpawnBreaker, EndsAForkThatNeverExecsAndLeavesAChildRunningAnotherProgram) {
    // A fork of this test that waits for ever where it should exec.
    const pid_t stalledFork = ::fork();
    ASSERT_GE(stalledFork, 0);
    if (stalledFork == 0) {
        ::pause();
        ::_exit(0);
    }
    ChildProcess otherProgram({"sleep", "60"}, SpawnOptions{});
    int status = 0;
    {
        StalledSpawnBreaker breaker(::getpid(), std::chrono::milliseconds(300));
        waitUntil([&] { return ::waitpid(stalledFork, &status, WNOHANG) == stalledFork; },
                  std::chrono::seconds(20));
    }
    const bool ended = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!ended) {
        ::kill(stalledFork, SIGKILL);
        ::waitpid(stalledFork, nullptr, 0);
    }
    EXPECT_TRUE(ended) << "wait status " << status;
    EXPECT_TRUE(otherProgram.running());
}

} // namespace
