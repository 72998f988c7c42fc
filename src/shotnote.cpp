#include "shotnote.h"

#include "clipboard.h"
#include "command_line.h"
#include "console_platform.h"
#include "guarded_run.h"

#include <exception>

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
        readShootingDataOrEnd(settings, outputText);
        publishText(outputText);
        return completedStatus;
    } catch (const std::exception& error) {
        // The library's error, and the standard exceptions that it lets escape while it reads
        // a damaged photo.
        reportFailure(out, error.what());
    }
    platform::pauseBeforeOwnConsoleCloses();
    return failureStatus;
}
