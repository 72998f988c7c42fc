#include "notify_arguments.h"

#include "command_line.h"

namespace {

bool looksLikeOption(const char* argument) {
    return argument[0] == '-';
}

} // namespace

bool scanNotifyArguments(int argc, char* argv[], NotifyArguments& arguments, std::string& problem) {
    int i = 1;
    for (; i < argc && looksLikeOption(argv[i]); i += 2) {
        const bool hasValue = i + 1 < argc;
        if (!applyOption(arguments.settings, argv[i], hasValue ? argv[i + 1] : "")) {
            problem = std::string("unknown option ") + argv[i];
            return false;
        }
        if (!hasValue) {
            problem = std::string("the option ") + argv[i] + " needs a value";
            return false;
        }
    }
    if (i >= argc) {
        problem = "no photo given";
        return false;
    }
    // The options end at the first photo, as a command's options end at its first operand:
    // a file manager appends the selection to the options of its entry, and a photo whose name
    // reads as an option is a photo like the others.
    arguments.photos.assign(argv + i, argv + argc);
    return true;
}
