#pragma once

#include <chrono>
#include <optional>
#include <string>

// What a Wayland compositor offers a clipboard client, read from the globals it announces
// without opening a window.
struct WaylandGlobals {
    // A data-control manager (wlroots' or the standard one): a client may set the clipboard
    // without keyboard focus.
    bool dataControl = false;
    // A seat, and whether one of its capabilities is a keyboard: without a data-control
    // manager, a client can set the clipboard only with the serial of a keyboard focus.
    bool seat = false;
    bool keyboard = false;
};

// Asks the compositor named by the environment (WAYLAND_DISPLAY). Nothing, with the reason in
// `failure`, when it cannot be asked (libwayland-client is not installed), cannot be reached, or
// does not answer within `limit`.
std::optional<WaylandGlobals> probeWaylandGlobals(std::chrono::milliseconds limit,
                                                  std::string& failure);
