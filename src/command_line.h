#pragma once

#include "run_settings.h"

#include <ostream>

// shotnote's command line, which shotnote-notify takes too: the options with their values, the
// photo, and the usage text.

// Fills `settings` from argv[1] onwards: every option with the argument after it, and the last
// argument as the photo.
void scanArguments(int argc, char* argv[], RunSettings& settings);
// Sets the option called `name` (-pre, -post, -sep or -pat) to `value`. False, the settings
// unchanged, when no option has that name.
bool applyOption(RunSettings& settings, const char* name, const char* value);
void printUsage(std::ostream& out, const char* programName);
// The part of the usage text that names the options and their defaults.
void printOptions(std::ostream& out);
