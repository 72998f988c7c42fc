#include "shotnote.h"

#include "clipboard.h"
#include "compose.h"
#include "console_platform.h"
#include "exiv2_release.h"

#include <cstring>
#include <exception>

namespace {

constexpr int usageStatus = 1;
constexpr int failureStatus = -1;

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

void reportFailure(std::ostream& out, const char* message) {
    out << "Error '" << message << "'\n" << std::flush;
}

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

int runShotnote(int argc, char* argv[]) {
    RunSettings settings;
    TextField outputText;
    std::ostream& out = platform::standardOutput();

    if (argc < 2) {
        // A program started with an empty argument vector has no name of its own.
        printUsage(out, argc > 0 ? argv[0] : "shotnote");
        out.flush();
        platform::pauseBeforeOwnConsoleCloses();
        return usageStatus;
    }
    scanArguments(argc, argv, settings);

    try {
        std::unique_ptr<Exiv2::Image> image = openExif(settings.file);
        composeText(settings, image->exifData(), outputText);
        publishText(outputText);
        return 0;
    } catch (const LibraryError& error) {
        reportFailure(out, error.what());
    } catch (const std::exception& error) {
        // A damaged photo can make the library fail with a standard exception.
        reportFailure(out, error.what());
    }
    platform::pauseBeforeOwnConsoleCloses();
    return failureStatus;
}
