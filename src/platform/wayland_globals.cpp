#include "wayland_globals.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Announced {
    WaylandGlobals globals;
    wl_registry* registry = nullptr;
    std::vector<wl_seat*> seats;
};

void seatCapabilities(void* data, wl_seat*, uint32_t capabilities) {
    auto* announced = static_cast<Announced*>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0) {
        announced->globals.keyboard = true;
    }
}

void seatName(void*, wl_seat*, const char*) {}

const wl_seat_listener seatListener = {seatCapabilities, seatName};

void globalAnnounced(void* data, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t) {
    auto* announced = static_cast<Announced*>(data);
    if (std::strcmp(interface, "zwlr_data_control_manager_v1") == 0 ||
        std::strcmp(interface, "ext_data_control_manager_v1") == 0) {
        announced->globals.dataControl = true;
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        announced->globals.seat = true;
        // Version 1 has the capabilities event, all that is read here.
        auto* seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        wl_seat_add_listener(seat, &seatListener, announced);
        announced->seats.push_back(seat);
    }
}

void globalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {globalAnnounced, globalRemoved};

void syncDone(void* data, wl_callback*, uint32_t) {
    *static_cast<bool*>(data) = true;
}

const wl_callback_listener syncListener = {syncDone};

// wl_display_roundtrip with a deadline: a compositor that has stalled must not hold the run.
bool roundtripBy(wl_display* display, Clock::time_point deadline, std::string& failure) {
    bool done = false;
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &syncListener, &done);
    bool answered = true;
    while (!done) {
        if (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) {
                answered = false;
                break;
            }
            continue;
        }
        wl_display_flush(display);
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd connection = {wl_display_get_fd(display), POLLIN, 0};
        const int ready = left > 0 ? ::poll(&connection, 1, static_cast<int>(left)) : 0;
        if (ready <= 0) {
            wl_display_cancel_read(display);
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            failure = ready == 0 ? "the Wayland compositor did not answer in time"
                                 : std::string("cannot wait for the Wayland compositor: ") +
                                       std::strerror(errno);
            wl_callback_destroy(sync);
            return false;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
            answered = false;
            break;
        }
    }
    wl_callback_destroy(sync);
    if (!answered) {
        failure = std::string("the connection to the Wayland compositor failed: ") +
                  std::strerror(wl_display_get_error(display));
    }
    return answered;
}

struct DisplayDisconnect {
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
};

} // namespace

std::optional<WaylandGlobals> probeWaylandGlobals(std::chrono::milliseconds limit,
                                                  std::string& failure) {
    const auto deadline = Clock::now() + limit;
    std::unique_ptr<wl_display, DisplayDisconnect> display(wl_display_connect(nullptr));
    if (!display) {
        failure = std::string("cannot connect to the Wayland compositor: ") + std::strerror(errno);
        return std::nullopt;
    }
    Announced announced;
    announced.registry = wl_display_get_registry(display.get());
    wl_registry_add_listener(announced.registry, &registryListener, &announced);
    // The first round trip brings the globals, the second the capabilities of the seats bound
    // while the first was read.
    const bool read = roundtripBy(display.get(), deadline, failure) &&
                      (announced.seats.empty() || roundtripBy(display.get(), deadline, failure));
    for (wl_seat* seat : announced.seats) {
        wl_seat_destroy(seat);
    }
    wl_registry_destroy(announced.registry);
    if (!read) {
        return std::nullopt;
    }
    return announced.globals;
}
