#include "x11_clipboard.h"

#include "x11_holder.h"
#include "x11_selection.h"

#include <chrono>
#include <cstdlib>

namespace {

// A clipboard manager answers within milliseconds; waiting longer only delays the fallback.
constexpr std::chrono::seconds clipboardManagerLimit{2};

} // namespace

bool X11Clipboard::connect(std::string& failure) {
    disconnect();
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        failure = "DISPLAY is not set";
        return false;
    }
    connection_ = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(connection_)) {
        disconnect();
        failure = std::string("cannot connect to the X server ") + display;
        return false;
    }
    return true;
}

bool X11Clipboard::publish(const std::string& text, std::string& failure) {
    ClipboardSelection selection(connection_, text);
    if (!selection.acquire()) {
        failure = "the X server did not grant the selection";
        return false;
    }
    // A newer text replaced ours at once: there is nothing left to keep.
    if (selection.superseded()) {
        return true;
    }
    if (selection.clipboardManagerRunning() &&
        selection.handOverToClipboardManager(clipboardManagerLimit)) {
        return true;
    }
    // A manager that has not confirmed may still have taken the text, as may a newer owner.
    if (!selection.owned()) {
        return true;
    }
    if (xcb_connection_has_error(connection_)) {
        failure = "the connection to the X server broke";
        return false;
    }
    if (!startSelectionHolder(selection, connection_, failure)) {
        return false;
    }
    letGoOfPassedOnConnection(connection_);
    connection_ = nullptr;
    return true;
}

void X11Clipboard::disconnect() {
    if (connection_ != nullptr) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
    }
}
