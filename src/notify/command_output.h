#pragma once

#include <chrono>
#include <string>
#include <vector>

// Runs `argv` (argv[0] is looked up in PATH) without a shell, with its standard input on
// /dev/null, and waits for it at most `limit`, after which the program and all it started are
// ended. True when it exits with status 0, with what it wrote to its standard output in
// `output`; otherwise false with the reason in `failure`: what the program wrote to its
// standard error, how it ended, or that it did not finish in time.
bool runForOutput(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                  std::string& output, std::string& failure);
