#include "wayland_answer.h"

#include <poll.h>
#include <wayland-client.h>

#include <cstring>
#include <memory>
#include <vector>

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

void syncDone(void* data, wl_callback*, uint32_t) {
    *static_cast<bool*>(data) = true;
}

const wl_callback_listener syncListener = {syncDone};

bool roundtripBy(wl_display* display, Clock::time_point deadline) {
    bool done = false;
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &syncListener, &done);
    bool failed = false;
    while (!done && !failed) {
        if (wl_display_prepare_read(display) != 0) {
            failed = wl_display_dispatch_pending(display) < 0;
            continue;
        }
        wl_display_flush(display);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd connection = {wl_display_get_fd(display), POLLIN, 0};
        if (left <= 0 || ::poll(&connection, 1, static_cast<int>(left)) <= 0) {
            wl_display_cancel_read(display);
            failed = true;
            continue;
        }
        failed = wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0;
    }
    wl_callback_destroy(sync);
    return done;
}

struct Disconnect {
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
};

// An absolute path is taken as the socket itself.
std::unique_ptr<wl_display, Disconnect> connectTo(const std::string& socketPath) {
    return std::unique_ptr<wl_display, Disconnect>(wl_display_connect(socketPath.c_str()));
}

Clock::time_point deadlineIn(Seconds within) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(within);
}

struct Seats {
    std::vector<wl_seat*> bound;
    bool keyboard = false;
};

void seatCapabilities(void* data, wl_seat*, uint32_t capabilities) {
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0) {
        static_cast<Seats*>(data)->keyboard = true;
    }
}

void seatName(void*, wl_seat*, const char*) {}

const wl_seat_listener seatListener = {seatCapabilities, seatName};

void globalAnnounced(void* data, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        auto* seats = static_cast<Seats*>(data);
        auto* seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        wl_seat_add_listener(seat, &seatListener, seats);
        seats->bound.push_back(seat);
    }
}

void globalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {globalAnnounced, globalRemoved};

} // namespace

bool compositorAnswers(const std::string& socketPath, Seconds within) {
    const auto display = connectTo(socketPath);
    return display && roundtripBy(display.get(), deadlineIn(within));
}

bool seatHasKeyboard(const std::string& socketPath, Seconds within) {
    const auto deadline = deadlineIn(within);
    const auto display = connectTo(socketPath);
    if (!display) {
        return false;
    }
    Seats seats;
    wl_registry* registry = wl_display_get_registry(display.get());
    wl_registry_add_listener(registry, &registryListener, &seats);
    const bool read = roundtripBy(display.get(), deadline) && roundtripBy(display.get(), deadline);
    for (wl_seat* seat : seats.bound) {
        wl_seat_destroy(seat);
    }
    wl_registry_destroy(registry);
    return read && seats.keyboard;
}

} // namespace testsupport
