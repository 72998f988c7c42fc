#pragma once

#include <optional>
#include <string>
#include <vector>

// Publication through a clipboard program that reads the text from its standard input, such as
// wl-copy or pbcopy.

// Whether `program` can be run: an executable file at that path, or, for a bare name, in one
// of the folders of PATH.
bool programInstalled(const std::string& program);

// Runs `argv` (argv[0] is looked up in PATH unless it holds a slash) without a shell, with
// `input` as its whole standard input (without one, /dev/null) and its output streams on
// /dev/null, and waits for it. True when it exits with status 0; otherwise false with the
// reason in `failure`.
bool runCopyCommand(const std::vector<std::string>& argv, const std::optional<std::string>& input,
                    std::string& failure);
