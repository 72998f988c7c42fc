#pragma once

#include <string>
#include <vector>

// Runs `argv` (argv[0] is looked up in PATH) without a shell, with its standard input on
// /dev/null, and waits for it. True when it exits with status 0, with what it wrote to its
// standard output in `output`; otherwise false with the reason in `failure`: what the program
// wrote to its standard error, or how it ended.
bool runForOutput(const std::vector<std::string>& argv, std::string& output, std::string& failure);
