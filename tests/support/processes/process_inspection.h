#pragma once

// What the tests read of processes that they did not necessarily start, through /proc: which
// program a process runs, its environment, its children, what it has mapped, and whether it
// is stopped or a zombie.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// The program a process runs (/proc/PID/exe), or "" once it has gone.
std::string executableOf(pid_t pid);

// The live processes running the program at `binaryPath` (compared through /proc/PID/exe, so
// forks of the program count too). A zombie has no executable left and is not listed.
std::vector<pid_t> livePidsOfBinary(const std::string& binaryPath);

// The value of NAME in the environment the process was started with, if it had one.
std::optional<std::string> environmentValueOf(pid_t pid, const std::string& name);

// The live processes started with NAME=value in their environment, such as everything started
// under a private home.
std::vector<pid_t> livePidsWithEnvironment(const std::string& name, const std::string& value);

// The zombies among the children of this test process and of `parents`: processes that have
// ended and that their parent, alive, has not reaped. A test names its own processes as the
// parents, found by their own handles (a display, a private home), so that the zombies of tests
// that run beside it do not count.
std::vector<pid_t> unreapedZombieChildrenOf(const std::vector<pid_t>& parents);

// Stops the process with SIGSTOP, as a program that hangs, and returns once the system shows it
// stopped; resumeProcess lets it go on. Throws std::runtime_error when it cannot be stopped.
void pauseProcess(pid_t pid);
void resumeProcess(pid_t pid);

// The live children of the process.
std::vector<pid_t> childrenOf(pid_t parent);

// The arguments the process was started with; empty once it is gone.
std::vector<std::string> commandLineOf(pid_t pid);

// The files the process has mapped (/proc/PID/maps), each once: its program and the shared
// libraries it loaded. Empty once it is gone.
std::vector<std::string> mappedFilesOf(pid_t pid);

} // namespace testsupport
