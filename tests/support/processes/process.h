#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

// Running programs the way a shell script would, but without a shell in between: the argument
// vector goes to execve as it is, so no quoting can change what the program sees.
namespace testsupport {

using Seconds = std::chrono::duration<double>;

// Changes to the test's own environment for one child: "NAME=value" sets NAME, a bare "NAME"
// removes it.
using EnvironmentChanges = std::vector<std::string>;

// The test's own environment with `changes`, as a child started with them receives it.
std::vector<std::string> environmentWith(const EnvironmentChanges& changes);

enum class OutputMode {
    // Both streams go through pipes that are read until every writer has closed them, as
    // `out=$(program)` does: a background child that keeps them open holds up the run.
    Capture,
    // Both streams go to /dev/null, for programs that leave a child behind on purpose.
    Discard,
};

struct RunOptions {
    EnvironmentChanges environment;
    // Text for standard input; without it, standard input is /dev/null.
    std::optional<std::string> input;
    OutputMode output = OutputMode::Capture;
    // After this long the run's process group is killed and the result says so.
    Seconds timeout = std::chrono::seconds(20);
};

struct RunResult {
    bool exited = false; // the program called exit; otherwise a signal ended it
    int exitStatus = -1; // 0..255 when exited
    int signal = 0;      // the terminating signal when not exited
    bool timedOut = false;
    // The process group the program was started in, whose id is the program's; a child that
    // the program forks without leaving the group stays in it.
    pid_t processGroup = 0;
    double elapsedSeconds = 0;
    std::string out;
    std::string err;
};

// Runs `argv` (argv[0] is looked up in PATH unless it holds a slash) in a process group of its
// own and waits until it has exited and, when captured, both output pipes reached end of file.
// Throws std::runtime_error when the program cannot be started at all.
RunResult runProcess(const std::vector<std::string>& argv, const RunOptions& options = {});

// One line per field, for assertion messages.
std::ostream& operator<<(std::ostream& stream, const RunResult& result);

struct SpawnOptions {
    EnvironmentChanges environment;
    // Standard output through a pipe that readLine() reads; otherwise it goes to /dev/null.
    bool readableOutput = false;
    // Standard input through a pipe that stays open until closeInput(); otherwise /dev/null.
    bool writableInput = false;
    // Standard error stays the test's own, so a side program's complaints show in the test log.
    bool inheritError = true;
    // When set, standard error goes to this file instead (made anew), a log to show should the
    // program misbehave.
    std::string errorFile;
    // A descriptor the child receives as descriptor 3; -1 for none.
    int descriptorAsThree = -1;
};

// A program running beside the test, such as an X server or a clipboard manager. The object
// owns the process: leaving scope ends its whole process group and reaps it, and the process
// gets SIGTERM should the test process die first.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const SpawnOptions& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // The next line of standard output without its newline, or nothing when none arrives in
    // time or the output ended.
    std::optional<std::string> readLine(Seconds within);

    // Writes `text` to standard input (writableInput); throws std::runtime_error when the
    // program no longer reads it.
    void writeInput(const std::string& text);

    // Ends standard input (writableInput), which tells a program that reads it to finish.
    void closeInput();

    // True until the process has exited (it is reaped here once it has).
    bool running();

    // Waits at most `within` for the process to exit by itself, without a signal; returns the
    // raw wait status, or nothing while it still runs.
    std::optional<int> waitForExit(Seconds within);

    // Sends SIGTERM to the process group, then SIGKILL if it is still there after `grace`,
    // and reaps the process. Returns the raw wait status, or -1 when it was reaped before.
    int stop(Seconds grace = std::chrono::seconds(5));

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int waitStatus_ = 0;
    int outputPipe_ = -1;
    int inputPipe_ = -1;
    std::string pendingOutput_;
};

// Polls `condition` until it holds or `within` has passed; returns its last value.
template <typename Condition> bool waitUntil(Condition condition, Seconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace testsupport
