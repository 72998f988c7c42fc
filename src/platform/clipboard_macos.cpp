// The clipboard layer on macOS: the system's pbcopy program puts its standard input on the
// general pasteboard as plain text. Setting the text keeps it; closing publishes it.
#include "clipboard_platform.h"

#include "clipboard_memory.h"
#include "copy_command.h"

#include <chrono>
#include <string>

namespace {

// A fixed path: the system's own program, never one that PATH happens to name first.
const std::string pasteboardCopyProgram = "/usr/bin/pbcopy";
// pbcopy returns at once; one that does not has hung, and the user is not held for it.
constexpr std::chrono::milliseconds pasteboardLimit{2000};

struct MacClipboard {
    bool open = false;
    PendingClipboardText pendingText;
    std::string failureReason;
};

MacClipboard clipboard;

} // namespace

namespace platform {

bool openClipboard() {
    clipboard.failureReason.clear();
    if (!programInstalled(pasteboardCopyProgram)) {
        clipboard.failureReason = pasteboardCopyProgram + " is not available";
        return false;
    }
    clipboard.open = true;
    return true;
}

bool emptyClipboard() {
    clipboard.pendingText.discard();
    return true;
}

bool setClipboardText(ClipboardBlock block) {
    clipboard.pendingText.take(block);
    return true;
}

// pbcopy takes UTF-8 text, which serves programs that read Unicode.
bool setClipboardUnicodeText(const char*) {
    return true;
}

bool closeClipboard() {
    bool published = true;
    if (clipboard.open && clipboard.pendingText.text() != nullptr) {
        published =
            runCopyCommand({pasteboardCopyProgram}, clipboard.pendingText.text(), pasteboardLimit,
                           clipboard.failureReason) == ProgramEnd::succeeded;
    }
    clipboard.pendingText.discard();
    clipboard.open = false;
    return published;
}

const char* clipboardFailureReason() {
    return clipboard.failureReason.c_str();
}

} // namespace platform
