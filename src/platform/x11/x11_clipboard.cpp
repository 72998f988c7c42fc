#include "x11_clipboard.h"

#include "posix/spawned_program.h"
#include "x11_holder.h"
#include "x11_selection.h"

#include <cstdlib>

bool X11Clipboard::connect(std::string& failure) {
    disconnect();
    deadline_ = std::chrono::steady_clock::now() + budget;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        failure = "DISPLAY is not set";
        return false;
    }
    display_ = display;
    connection_ = connectBy(display, deadline_);
    if (connection_ == nullptr) {
        failure = notAnswered();
        return false;
    }
    if (xcb_connection_has_error(connection_)) {
        disconnect();
        failure = "cannot connect to the X server " + display_;
        return false;
    }
    return true;
}

bool X11Clipboard::publish(const std::string& text, std::string& failure) {
    ClipboardSelection selection(connection_, text);
    const XWait acquired = selection.acquire(deadline_);
    if (acquired == XWait::late) {
        failure = notAnswered();
        return false;
    }
    if (acquired == XWait::failed) {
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

std::string X11Clipboard::notAnswered() const {
    return "the X server " + display_ + " did not answer within " + secondsText(budget);
}
