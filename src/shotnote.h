#pragma once

#include "run_settings.h"

#include <ostream>

// The entry routine: one run of the tool, returning the process's exit status.
int runShotnote(int argc, char* argv[]);

void scanArguments(int argc, char* argv[], RunSettings& settings);
// Sets the option called `name` (-pre, -post, -sep or -pat) to `value`. False, the settings
// unchanged, when no option has that name.
bool applyOption(RunSettings& settings, const char* name, const char* value);
void printUsage(std::ostream& out, const char* programName);
// The part of the usage text that names the options and their defaults.
void printOptions(std::ostream& out);
