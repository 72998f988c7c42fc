#include "notify_platform.h"

#include "macos/system_program_locale.h"
#include "posix/copy_command.h"
#include "utf8_text.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

// The notification on macOS: the system's osascript runs AppleScript's `display notification`,
// which shows the summary as the title and the body as the text. It needs no framework that a
// program built without Apple's SDK could not link, and it is there on every Mac.

// The tests build this file on Linux with a stand-in for osascript, whose path they give here.
#ifndef SHOTNOTE_OSASCRIPT
#define SHOTNOTE_OSASCRIPT "/usr/bin/osascript"
#endif

namespace {

// A fixed path: the system's own program, never one that PATH happens to name first.
const std::string scriptRunner = SHOTNOTE_OSASCRIPT;

// The script is the same on every run, one -e argument a line. What it shows comes after it as
// the arguments of its run handler, the sound's name (or nothing), the title and the text: a file
// name, a setting or an Exif text is never part of the script's text, so no quote or backslash
// in one can make AppleScript of it.
const char* const notificationScript[] = {
    "on run argv",
    "if (count of (item 1 of argv)) is 0 then",
    "display notification (item 3 of argv) with title (item 2 of argv)",
    "else",
    "display notification (item 3 of argv) with title (item 2 of argv) sound name (item 1 of argv)",
    "end if",
    "end run",
};

// A notification that says something went wrong comes with the system's alert sound, as the
// other platforms show it with their error icon; `display notification` takes no icon.
constexpr const char* failureSound = "Basso";

// osascript posts the notification and returns; one that has not returned by then has hung.
constexpr std::chrono::milliseconds scriptLimit{5000};

} // namespace

// The copy ends within 2 s (pbcopy's limit), and the notification within scriptLimit.
const std::chrono::milliseconds notifyRunLimit{10000};

// Every wait of the run is bounded where it happens: pbcopy's and osascript's.
void guardRunDeadline(RunDeadline, const std::atomic<int>&) {}

// In the run itself: osascript returns as soon as the notification is posted, and the Quick
// Action's progress in the menu bar ends with the run.
void deliverNotification(const std::function<void()>& delivery) {
    delivery();
}

bool showNotification(const Notice& notice, RunDeadline deadline, std::string& failure) {
    std::vector<std::string> argv{scriptRunner};
    for (const char* line : notificationScript) {
        argv.insert(argv.end(), {"-e", line});
    }
    // The sound first, or an empty word: osascript takes an argument that begins with a hyphen,
    // as a title that begins with a file name may, for an option of its own, up to the first
    // that does not. Exif entries are bytes, not always UTF-8, and AppleScript's text is Unicode.
    argv.emplace_back(notice.icon == "dialog-error" ? failureSound : "");
    argv.push_back(validUtf8(notice.summary));
    argv.push_back(validUtf8(notice.body));
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const std::vector<std::string> environment = environmentWith(systemProgramLocale);
    return runCopyCommand(argv, std::nullopt,
                          std::clamp(left, std::chrono::milliseconds{0}, scriptLimit), failure,
                          &environment) == ProgramEnd::succeeded;
}
