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

// Reads argv[1] onwards into `arguments`. False, with what is wrong in `problem`, for an
// argument that begins with '-' but names no option, an option without its value, an option
// after the first photo (where it would be taken for a photo), and no photo at all. A photo
// whose name begins with '-' is given with its folder, as ./-photo.jpg.
bool scanNotifyArguments(int argc, char* argv[], NotifyArguments& arguments, std::string& problem);
