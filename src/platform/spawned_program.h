#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

// Starting a program without a shell and waiting for it: the clipboard programs (wl-copy,
// pbcopy) and the desktop entry's calls to the notification server.

// Starts `argv` (argv[0] is looked up in PATH unless it holds a slash) with the descriptors that
// `actions` sets up and the attributes `attributes` gives, either of which may be null. Returns
// the child, or -1 with the reason in `failure`.
pid_t spawnProgram(const std::vector<std::string>& argv, const posix_spawn_file_actions_t* actions,
                   const posix_spawnattr_t* attributes, std::string& failure);

// Waits for `child`, started as `program`. True when it exited with status 0; otherwise false
// with how it ended in `failure`.
bool waitForSuccess(pid_t child, const std::string& program, std::string& failure);
