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
#include <vector>

// A file manager starts the desktop entry's program without a terminal, so shotnote's silence
// on success and its error line both go unseen there. This program runs the same steps as
// shotnote (with shotnote's options, given before the photos) and then tells the user what
// happened. It runs the steps itself rather than the shotnote program: shotnote prints nothing when
// it succeeds, so only the run that composed the line knows it.

namespace {

void printNotifyUsage(std::ostream& out, const char* programName) {
    out << "Usage: " << programName << " [optional parameters] photo...\n"
        << "\n"
        << "Copies the shooting data of each photo to the clipboard, one line per photo,\n"
        << "as shotnote does for one, and shows the lines, or why a photo gave none, in a\n"
        << "desktop notification. At most " << selectionLimit << " photos at a time.\n"
        << "The optional parameters are shotnote's and come before the photos.\n"
        << "\n";
    printOptions(out);
}

// A file manager passes all the selected photos at once, each to give a line of its own. More
// than selectionLimit are refused whole, before any is read.
std::vector<PhotoRead> readPhotos(const NotifyArguments& arguments, SelectionOutcome& outcome) {
    if (tooManyPhotos(outcome.photos.size(), outcome.runFailureMessage)) {
        outcome.runFailure = RunFailure::tooManyPhotos;
        outcome.photoLimit = selectionLimit;
        return {};
    }
    return readSelectionWithinBudget(arguments.settings, arguments.photos);
}

// Puts the lines that the photos gave on the clipboard, in the photos' order, one line each,
// and notes each photo that gave none. With no line at all, the clipboard keeps what it held.
void copyLines(const std::vector<PhotoRead>& reads, const std::vector<std::string>& photos,
               SelectionOutcome& outcome) {
    std::vector<std::string> lines;
    std::string clipboardText;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        if (reads[i].read) {
            clipboardText += lines.empty() ? "" : clipboardLineEnd();
            clipboardText += reads[i].line.c_str();
            lines.emplace_back(reads[i].line.c_str());
        } else {
            outcome.unreadPhotos.push_back({photos[i], reads[i].message, reads[i].cause});
        }
    }
    if (lines.empty()) {
        return;
    }
    try {
        publishText(clipboardText);
        outcome.copiedLines = std::move(lines);
    } catch (const std::exception& error) {
        outcome.runFailure = RunFailure::clipboard;
        outcome.runFailureMessage = error.what();
    }
}

// shotnote's error line for each photo that gave no line, as a run of shotnote on it prints
// it, and for what kept every line off the clipboard.
void reportFailures(std::ostream& out, const SelectionOutcome& outcome) {
    for (const UnreadPhoto& unread : outcome.unreadPhotos) {
        reportFailure(out, unread.message);
    }
    if (outcome.runFailure != RunFailure::none) {
        reportFailure(out, outcome.runFailureMessage);
    }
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
    SelectionOutcome outcome;
    outcome.photos = arguments.photos;
    std::vector<PhotoRead> reads;
    if (settingsApplied) {
        reads = readPhotos(arguments, outcome);
    } else {
        // A refused settings file stops the run before the photos: lines composed without the
        // user's settings would look right and be wrong.
        outcome.runFailure = RunFailure::settingsFile;
        outcome.runFailureMessage = settingsProblemMessage(settingsProblem);
        outcome.settingsProblem = settingsProblem;
    }

    // A user who chose Open With waits for the notification; from here on, the run ends in time
    // whatever the clipboard and the notification server do.
    const RunDeadline deadline = std::chrono::steady_clock::now() + notifyRunLimit;
    static std::atomic<int> status{failureStatus};
    guardRunDeadline(deadline, status);

    copyLines(reads, arguments.photos, outcome);
    reportFailures(std::cout, outcome);
    if (outcome.copiedLines.size() == outcome.photos.size()) {
        status = completedStatus;
    }

    const Notice notice = selectionNotice(outcome);
    deliverNotification([&] {
        std::string failure;
        if (!showNotification(notice, deadline, failure)) {
            std::cerr << programName << ": no notification shown: " << failure << '\n';
        }
    });
    return status;
}
