// The clipboard layer on X11. Opening connects to the X server named by DISPLAY; setting the
// text keeps it; closing publishes it. Since the text must stay pasteable after the program
// exits, publishing hands it to the clipboard manager when one runs, and otherwise to a
// detached holder process that keeps the CLIPBOARD selection.
#include "clipboard_platform.h"

#include "x11_holder.h"
#include "x11_selection.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <new>
#include <string>

namespace {

// A clipboard manager answers within milliseconds; waiting longer only delays the fallback.
constexpr std::chrono::seconds clipboardManagerLimit{2};

struct X11Clipboard {
    xcb_connection_t* connection = nullptr;
    char* pendingText = nullptr; // the block handed over by setClipboardText
    std::string failureReason;
};

X11Clipboard clipboard;

void disconnect() {
    if (clipboard.connection != nullptr) {
        xcb_disconnect(clipboard.connection);
        clipboard.connection = nullptr;
    }
}

bool publish(const std::string& text) {
    {
        ClipboardSelection selection(clipboard.connection, text);
        if (selection.clipboardManagerRunning()) {
            if (!selection.acquire()) {
                clipboard.failureReason = "the X server did not grant the selection";
                return false;
            }
            if (selection.handOverToClipboardManager(clipboardManagerLimit)) {
                return true;
            }
        }
    }
    return startSelectionHolder(text, clipboard.failureReason);
}

} // namespace

namespace platform {

bool openClipboard() {
    clipboard.failureReason.clear();
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        clipboard.failureReason = "DISPLAY is not set";
        return false;
    }
    clipboard.connection = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(clipboard.connection)) {
        disconnect();
        clipboard.failureReason = std::string("cannot connect to the X server ") + display;
        return false;
    }
    return true;
}

bool emptyClipboard() {
    freeClipboardBlock(clipboard.pendingText);
    clipboard.pendingText = nullptr;
    return true;
}

ClipboardBlock allocateClipboardBlock(std::size_t size) {
    return new (std::nothrow) char[size];
}

char* lockClipboardBlock(ClipboardBlock block) {
    return static_cast<char*>(block);
}

void unlockClipboardBlock(ClipboardBlock) {}

bool setClipboardText(ClipboardBlock block) {
    emptyClipboard();
    clipboard.pendingText = static_cast<char*>(block);
    return true;
}

void freeClipboardBlock(ClipboardBlock block) {
    delete[] static_cast<char*>(block);
}

bool closeClipboard() {
    bool published = true;
    if (clipboard.connection != nullptr && clipboard.pendingText != nullptr) {
        published = publish(clipboard.pendingText);
    }
    emptyClipboard();
    disconnect();
    return published;
}

const char* clipboardFailureReason() {
    return clipboard.failureReason.c_str();
}

} // namespace platform
