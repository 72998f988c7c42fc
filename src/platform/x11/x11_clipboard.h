#pragma once

#include "x11_deadline.h"

#include <xcb/xcb.h>

#include <chrono>
#include <string>

// The CLIPBOARD of the X server named by DISPLAY. Since the text must stay pasteable after the
// program exits, publishing takes the selection and passes it, with the connection it was
// taken on, to a detached holder process, which hands the text to the clipboard manager when
// one runs and otherwise keeps serving it.
//
// Everything the run waits for, from the connection's set-up to the confirmed selection, comes
// out of one budget that starts with connect(): a server that does not answer in that time has
// hung, been stopped or lost its far end, and the run ends without having changed the clipboard.
// It leaves room for an Xwayland that GNOME starts only for its first X client.
class X11Clipboard {
public:
    static constexpr std::chrono::milliseconds budget{2000};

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
    std::string notAnswered() const;

    xcb_connection_t* connection_ = nullptr;
    std::string display_;
    XDeadline deadline_;
};
