#include "notify_run.h"

#include "clipboard.h"
#include "command_line.h"
#include "guarded_run.h"
#include "notice_text.h"
#include "notify_arguments.h"
#include "notify_platform.h"
#include "notify_settings.h"
#include "photo_read.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <iostream>
#include <string>

// A file manager starts the desktop entry's program without a terminal, so shotnote's silence
// on success and its error line both go unseen there. This program runs the same steps as
// shotnote (with shotnote's options, given before the photos) and then tells the user what
// happened. It runs the steps itself rather than the shotnote program: shotnote prints nothing when
// it succeeds, so only the run that composed the line knows it.

namespace {

void printNotifyUsage(std::ostream& out, const char* programName) {
    out << "Usage: " << programName << " [optional parameters] photo...\n"
        << "\n"
        << "Copies the shooting data of the first photo to the clipboard, as shotnote does,\n"
        << "and shows the line, or why nothing was copied, in a desktop notification.\n"
        << "The optional parameters are shotnote's and come before the photos.\n"
        << "\n";
    printOptions(out);
}

} // namespace

int runFromDesktop(int argc, char* argv[]) {
    const char* programName = argc > 0 ? argv[0] : "shotnote-notify";
    NotifyArguments arguments;
    // The settings file first, so that the options on the command line win over its own.
    SettingsProblem settingsProblem;
    const bool settingsApplied = applyNotifySettings(arguments.settings, settingsProblem);
    std::string problem;
    if (!scanNotifyArguments(argc, argv, arguments, problem)) {
        // Without any argument, the usage text alone, as shotnote gives it.
        if (argc >= 2) {
            std::cout << programName << ": " << problem << "\n\n";
        }
        printNotifyUsage(std::cout, programName);
        return usageStatus;
    }
    // A file manager passes all the selected photos at once. The clipboard holds one line, so
    // the first photo is read and the others are not; the notification says so.
    const std::string& photo = arguments.settings.file;
    const int photoCount = arguments.photoCount;

    // A refused settings file stops the run before the photo: a line composed without the
    // user's settings would look right and be wrong.
    PhotoRead photoRead;
    if (settingsApplied) {
        photoRead = readPhotoWithinBudget(arguments.settings);
    } else {
        photoRead.message = settingsProblemMessage(settingsProblem);
    }

    // A user who chose Open With waits for the notification; from here on, the run ends in time
    // whatever the clipboard and the notification server do.
    const RunDeadline deadline = std::chrono::steady_clock::now() + notifyRunLimit;
    static std::atomic<int> status{failureStatus};
    guardRunDeadline(deadline, status);

    const TextField& line = photoRead.line;
    std::string message = photoRead.message;
    std::string explanation = settingsApplied ? readFailureText(photoRead.cause, message)
                                              : settingsFailureText(settingsProblem);
    bool copied = false;
    if (photoRead.read) {
        try {
            publishText(line);
            copied = true;
        } catch (const std::exception& error) {
            message = error.what();
            explanation = clipboardFailureText(message);
        }
    }
    if (copied) {
        status = completedStatus;
    } else {
        reportFailure(std::cout, message);
    }

    std::string failure;
    if (!showNotification(copied ? copiedNotice(line.c_str(), photo, photoCount)
                                 : failedNotice(explanation, photo, photoCount),
                          deadline, failure)) {
        std::cerr << programName << ": no notification shown: " << failure << '\n';
    }
    return status;
}
