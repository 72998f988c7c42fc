#pragma once

#include "run_settings.h"

#include <string>
#include <vector>

// shotnote-notify's command line: shotnote's options first, each with its value, then the
// photos, at least one. A desktop entry, an Explorer verb or a shortcut carries a user's options
// this way, and the file manager appends the selected photos.
struct NotifyArguments {
    RunSettings settings;            // settings.file is left empty: each photo is read in turn
    std::vector<std::string> photos; // in the order given
};

// Reads argv[1] onwards into `arguments`: options while an argument begins with '-', then
// photos, every argument from the first photo on. False, with what is wrong in `problem`, for an
// argument before the photos that begins with '-' but names no option, an option without its
// value, and no photo at all. A first photo whose name begins with '-' is given with its
// folder, as ./-photo.jpg.
bool scanNotifyArguments(int argc, char* argv[], NotifyArguments& arguments, std::string& problem);
