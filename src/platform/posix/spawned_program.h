#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// Starting a program without a shell and waiting for it: the clipboard programs (wl-copy,
// pbcopy) and the desktop entry's calls to the notification server.

// Starts `argv` (argv[0] is looked up in PATH unless it holds a slash) with the descriptors that
// `actions` sets up and the attributes `attributes` gives, either of which may be null, and with
// `environment` ("NAME=value" entries), or the caller's own environment when that is null.
// Returns the child, or -1 with the reason in `failure`.
pid_t spawnProgram(const std::vector<std::string>& argv, const posix_spawn_file_actions_t* actions,
                   const posix_spawnattr_t* attributes, std::string& failure,
                   const std::vector<std::string>* environment = nullptr);

// The caller's environment with `assignment` ("NAME=value") in place of any value that NAME
// has there, for a program that must see that value whatever the caller was started with.
std::vector<std::string> environmentWith(const std::string& assignment);

enum class ProgramEnd { succeeded, failed, timedOut };

// How long a program may take, counted from when the limit is set, so that everything a run
// does before its wait (such as reading the program's output) comes out of the same time.
struct TimeLimit {
    explicit TimeLimit(std::chrono::milliseconds limit)
        : length(limit), deadline(std::chrono::steady_clock::now() + limit) {}

    const std::chrono::milliseconds length;
    const std::chrono::steady_clock::time_point deadline;
};

// Waits for `child`, started as `program`, at most until the limit's deadline. The child must
// lead a process group of its own (a session, or POSIX_SPAWN_SETPGROUP): when the deadline
// passes, the whole group is killed, so nothing it started can act later, and the child is
// reaped. On failure, `failure` says how the program ended; on a time-out, that it did not
// finish within the limit's length ("wl-copy did not finish within 2 s").
ProgramEnd waitForProgram(pid_t child, const std::string& program, const TimeLimit& limit,
                          std::string& failure);

// A limit in words for an error line: "2 s", "0.5 s".
std::string secondsText(std::chrono::milliseconds limit);
