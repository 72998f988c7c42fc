#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// Starting a program without a shell and waiting for it: the clipboard programs (wl-copy,
// pbcopy) and the desktop entry's calls to the notification server.

// Starts `argv` (argv[0] is looked up in PATH unless it holds a slash) with the descriptors that
// `actions` sets up and the attributes `attributes` gives, either of which may be null. Returns
// the child, or -1 with the reason in `failure`.
pid_t spawnProgram(const std::vector<std::string>& argv, const posix_spawn_file_actions_t* actions,
                   const posix_spawnattr_t* attributes, std::string& failure);

enum class ProgramEnd { succeeded, failed, timedOut };

// Waits for `child`, started as `program`, at most until `deadline`. The child must lead a
// process group of its own (a session, or POSIX_SPAWN_SETPGROUP): when the deadline passes, the
// whole group is killed, so nothing it started can act later, and the child is reaped. On
// failure, `failure` says how the program ended; on a time-out, that it did not finish in time.
ProgramEnd waitForProgram(pid_t child, const std::string& program,
                          std::chrono::steady_clock::time_point deadline, std::string& failure);

// The same with `limit` from now; true when the program exited with status 0.
bool waitForSuccess(pid_t child, const std::string& program, std::chrono::milliseconds limit,
                    std::string& failure);

// A limit in words for an error line: "2 s", "0.5 s".
std::string secondsText(std::chrono::milliseconds limit);
