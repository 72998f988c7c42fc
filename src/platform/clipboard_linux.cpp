// The clipboard layer on Linux. Opening picks the way to the user's clipboard: in a Wayland
// session the wl-copy program of wl-clipboard, which keeps the text in a background process of
// its own; otherwise, or in a Wayland session without wl-copy but with Xwayland, the X server
// named by DISPLAY. Setting the text keeps it; closing publishes it.
#include "clipboard_platform.h"

#include "clipboard_memory.h"
#include "copy_command.h"
#include "x11_clipboard.h"

#include <cstdlib>
#include <string>

namespace {

const std::string waylandCopyProgram = "wl-copy";

enum class Route { none, wayland, x11 };

struct LinuxClipboard {
    Route route = Route::none;
    X11Clipboard x11;
    PendingClipboardText pendingText;
    std::string failureReason;
};

LinuxClipboard clipboard;

bool environmentNames(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

bool publish(const std::string& text) {
    if (clipboard.route == Route::wayland) {
        // The line as an argument: from its standard input, wl-copy would first copy the
        // text into a file through cat, which takes longer than all the rest of a run.
        return runCopyCommand({waylandCopyProgram, "--type", "text/plain", "--", text},
                              std::nullopt, clipboard.failureReason);
    }
    return clipboard.x11.publish(text, clipboard.failureReason);
}

} // namespace

namespace platform {

bool openClipboard() {
    clipboard.failureReason.clear();
    clipboard.route = Route::none;
    const bool waylandSession = environmentNames("WAYLAND_DISPLAY");
    if (waylandSession && programInstalled(waylandCopyProgram)) {
        clipboard.route = Route::wayland;
        return true;
    }
    if (!clipboard.x11.connect(clipboard.failureReason)) {
        if (waylandSession) {
            clipboard.failureReason =
                waylandCopyProgram + " is not installed and " + clipboard.failureReason;
        }
        return false;
    }
    clipboard.route = Route::x11;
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

// The clipboard's text is UTF-8 on both routes, which serves programs that read Unicode.
bool setClipboardUnicodeText(const char*) {
    return true;
}

bool closeClipboard() {
    bool published = true;
    if (clipboard.route != Route::none && clipboard.pendingText.text() != nullptr) {
        published = publish(clipboard.pendingText.text());
    }
    clipboard.pendingText.discard();
    clipboard.x11.disconnect();
    clipboard.route = Route::none;
    return published;
}

const char* clipboardFailureReason() {
    return clipboard.failureReason.c_str();
}

} // namespace platform
