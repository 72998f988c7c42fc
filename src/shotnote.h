#pragma once

#include "run_settings.h"

#include <ostream>

// The entry routine: one run of the tool, returning the process's exit status.
int runShotnote(int argc, char* argv[]);

void scanArguments(int argc, char* argv[], RunSettings& settings);
void printUsage(std::ostream& out, const char* programName);
