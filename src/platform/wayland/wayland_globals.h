#pragma once

#include "wayland_library.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a Wayland compositor offers a clipboard client, read from the globals it announces
// without opening a window.
struct WaylandGlobals {
    // A data-control manager (the standard one or wlroots'): a client may set the clipboard
    // without keyboard focus.
    bool dataControl = false;
    // A seat, and whether one of its capabilities is a keyboard: without a data-control
    // manager, a client can set the clipboard only with the serial of a keyboard focus.
    bool seat = false;
    bool keyboard = false;
};

// A global as the registry announced it: its name, to bind it by, and the newest version the
// compositor speaks.
struct AnnouncedGlobal {
    uint32_t name = 0;
    uint32_t version = 0;
};

// An open connection to the compositor named by the environment (WAYLAND_DISPLAY), and what
// its registry announced.
struct WaylandCompositor {
    const WaylandClient* client = nullptr;
    WaylandDisplay display{nullptr, DisplayDisconnect{nullptr}};
    wl_registry* registry = nullptr;
    std::vector<wl_seat*> seats;
    std::optional<AnnouncedGlobal> extDataControl;
    std::optional<AnnouncedGlobal> wlrDataControl;
    WaylandGlobals globals;

    WaylandCompositor() = default;
    WaylandCompositor(const WaylandCompositor&) = delete;
    WaylandCompositor& operator=(const WaylandCompositor&) = delete;
    ~WaylandCompositor();
};

// How asking the compositor ended: it answered; libwayland-client cannot be loaded; or the
// compositor cannot be reached or did not answer by the deadline.
enum class WaylandProbe { answered, noLibrary, unreachable };

// Connects and reads the globals, and the capabilities of the seats, by `deadline`. On
// anything but WaylandProbe::answered, `failure` says why.
WaylandProbe probeWaylandCompositor(WaylandCompositor& compositor, WaylandDeadline deadline,
                                    std::string& failure);
