#include "x11_clipboard.h"

#include "x11_holder.h"
#include "x11_selection.h"

#include <cstdlib>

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
    if (xcb_connection_has_error(connection_)) {
        failure = "the connection to the X server broke";
        return false;
    }
    // The holder conducts any hand-over to a clipboard manager, so that no run waits on one:
    // some confirm within milliseconds, others never answer at all.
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
