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
    // The photos follow the options: an option among them would silently be taken for a photo.
    for (int photo = i; photo < argc; ++photo) {
        if (looksLikeOption(argv[photo])) {
            problem = std::string("the option ") + argv[photo] +
                      " comes after a photo; options go before the photos";
            return false;
        }
    }
    arguments.photos.assign(argv + i, argv + argc);
    return true;
}
