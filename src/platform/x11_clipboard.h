#pragma once

#include <xcb/xcb.h>

#include <string>

// The CLIPBOARD of the X server named by DISPLAY. Since the text must stay pasteable after the
// program exits, publishing takes the selection and passes it, with the connection it was
// taken on, to a detached holder process, which hands the text to the clipboard manager when
// one runs and otherwise keeps serving it.
class X11Clipboard {
public:
    X11Clipboard() = default;
    ~X11Clipboard() { disconnect(); }
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    // Connects to the server; on failure, returns false with the reason in `failure`.
    bool connect(std::string& failure);
    // Publishes over the open connection, which a holder may take over; on failure, returns
    // false with the reason.
    bool publish(const std::string& text, std::string& failure);
    void disconnect();

private:
    xcb_connection_t* connection_ = nullptr;
};
