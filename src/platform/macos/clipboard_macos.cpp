// The clipboard layer on macOS: the system's pbcopy program puts its standard input on the
// general pasteboard as plain text. Setting the text keeps it; closing publishes it.
#include "clipboard_platform.h"

#include "pending_clipboard_text.h"
#include "posix/copy_command.h"
#include "system_program_locale.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// The tests build this layer on Linux with a stand-in for pbcopy, whose path they give here.
#ifndef SHOTNOTE_PBCOPY
#define SHOTNOTE_PBCOPY "/usr/bin/pbcopy"
#endif

namespace {

// A fixed path: the system's own program, never one that PATH happens to name first.
const std::string pasteboardCopyProgram = SHOTNOTE_PBCOPY;
// pbcopy returns at once; one that does not has hung, and the user is not held for it.
constexpr std::chrono::milliseconds pasteboardLimit{2000};

// pbcopy places a text that begins with an RTF or an EPS header as rich text or PostScript, not
// as plain text. Its manual names the headers without their bytes: every EPS file begins with
// PostScript's "%!", and every RTF file with "{\rtf". Such a line can come only from -pre.
struct OtherTypeHeader {
    std::string_view start;
    const char* type;
};
constexpr OtherTypeHeader otherTypeHeaders[] = {{"{\\rtf", "rich text"}, {"%!", "PostScript"}};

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

// A line that pbcopy would place as another type is refused whole: the pasteboard would hold
// no text to paste, and the run says why instead.
bool setClipboardText(ClipboardBlock block) {
    const std::string_view text = static_cast<const char*>(block);
    for (const OtherTypeHeader& header : otherTypeHeaders) {
        if (text.substr(0, header.start.size()) == header.start) {
            clipboard.failureReason = "pbcopy would take a line that begins with " +
                                      std::string(header.start) + " for " + header.type;
            return false;
        }
    }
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
        const std::vector<std::string> environment = environmentWith(systemProgramLocale);
        published =
            runCopyCommand({pasteboardCopyProgram}, clipboard.pendingText.text(), pasteboardLimit,
                           clipboard.failureReason, &environment) == ProgramEnd::succeeded;
    }
    clipboard.pendingText.discard();
    clipboard.open = false;
    return published;
}

const char* clipboardLineEnd() {
    return "\n";
}

const char* clipboardFailureReason() {
    return clipboard.failureReason.c_str();
}

} // namespace platform
