#include "command_line.h"

#include <cstring>

namespace {

struct OptionField {
    const char* name;
    TextField RunSettings::*field;
};

constexpr OptionField options[] = {
    {"-pre", &RunSettings::pre},
    {"-post", &RunSettings::post},
    {"-sep", &RunSettings::sep},
    {"-pat", &RunSettings::pat},
};

} // namespace

bool applyOption(RunSettings& settings, const char* name, const char* value) {
    for (const OptionField& option : options) {
        if (std::strcmp(name, option.name) == 0) {
            (settings.*option.field).assign(value);
            return true;
        }
    }
    return false;
}

void scanArguments(int argc, char* argv[], RunSettings& settings) {
    // Every argument is visited, values included: a value that spells an option acts as one.
    for (int i = 1; i + 1 < argc; ++i) {
        applyOption(settings, argv[i], argv[i + 1]);
    }
    settings.file = argv[argc - 1];
}

void printUsage(std::ostream& out, const char* programName) {
    out << "This application will extract the EXIF information of a\n"
        << "JPEG image and copy it to the system clipboard.\n"
        << "\n"
        << "Usage: " << programName << " [optional parameters] file\n"
        << "\n";
    printOptions(out);
}

void printOptions(std::ostream& out) {
    out << "Parameters:\n"
        << "-pre      Pre-tags\n"
        << "          Default: empty\n"
        << "-post     Post-tags\n"
        << "          Default: empty\n"
        << "-sep      Separator text\n"
        << "          Default: |\n"
        << "-pat      Pattern of exif data\n"
        << "          Can be any combination of the following:\n"
        << "          M : Camera model\n"
        << "          I : ISO\n"
        << "          E : Exposure time\n"
        << "          L : Focal length\n"
        << "          F : Focal number\n"
        << "          Default: MIELF\n";
}
