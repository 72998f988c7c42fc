#pragma once

#include "spawned_program.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Publication through a clipboard program that reads the text from its standard input, such as
// wl-copy or pbcopy.

// Whether `program` can be run: an executable file at that path, or, for a bare name, in one
// of the folders of PATH.
bool programInstalled(const std::string& program);

// Runs `argv` (argv[0] is looked up in PATH unless it holds a slash) without a shell, in a
// session of its own, with `input` as its whole standard input (without one, /dev/null) and its
// standard output on /dev/null, and waits for it at most `limit`. It gets `environment` ("NAME=
// value" entries), or the caller's own when that is null. On success a background process it
// started goes on. Otherwise `failure` gives the reason: how it ended and the first line it
// wrote to its standard error, or, after `limit`, that it did not finish in time, and by then
// it and everything it started have been ended.
ProgramEnd runCopyCommand(const std::vector<std::string>& argv,
                          const std::optional<std::string>& input, std::chrono::milliseconds limit,
                          std::string& failure,
                          const std::vector<std::string>* environment = nullptr);
