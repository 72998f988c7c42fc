#include "wayland_globals.h"

#include <dlfcn.h>
#include <poll.h>
// For the library's types and constants only: its functions and interfaces are reached through
// the WaylandClient table below, so that a call that bypassed it would fail to link.
#include <wayland-client-core.h>
#include <wayland-client-protocol.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// libwayland-client, loaded only when a run in a Wayland session asks the compositor: runs on
// X11 then map neither it nor libffi, which it brings, and a system without it still copies
// through X11 or wl-copy. The protocol's requests, which its header writes as inline
// functions over wl_proxy_marshal_flags, are written out below with the same opcodes.
struct WaylandClient {
    wl_display* (*displayConnect)(const char*);
    void (*displayDisconnect)(wl_display*);
    int (*displayGetFd)(wl_display*);
    int (*displayGetError)(wl_display*);
    int (*displayFlush)(wl_display*);
    int (*displayPrepareRead)(wl_display*);
    void (*displayCancelRead)(wl_display*);
    int (*displayReadEvents)(wl_display*);
    int (*displayDispatchPending)(wl_display*);
    wl_proxy* (*proxyMarshalFlags)(wl_proxy*, uint32_t, const wl_interface*, uint32_t, uint32_t,
                                   ...);
    int (*proxyAddListener)(wl_proxy*, void (**)(void), void*);
    void (*proxyDestroy)(wl_proxy*);
    uint32_t (*proxyGetVersion)(wl_proxy*);
    const wl_interface* registryInterface;
    const wl_interface* callbackInterface;
    const wl_interface* seatInterface;

    wl_registry* getRegistry(wl_display* display) const {
        auto* proxy = reinterpret_cast<wl_proxy*>(display);
        return reinterpret_cast<wl_registry*>(proxyMarshalFlags(
            proxy, WL_DISPLAY_GET_REGISTRY, registryInterface, proxyGetVersion(proxy), 0, nullptr));
    }
    wl_callback* sync(wl_display* display) const {
        auto* proxy = reinterpret_cast<wl_proxy*>(display);
        return reinterpret_cast<wl_callback*>(proxyMarshalFlags(
            proxy, WL_DISPLAY_SYNC, callbackInterface, proxyGetVersion(proxy), 0, nullptr));
    }
    wl_seat* bindSeat(wl_registry* registry, uint32_t name, uint32_t version) const {
        return reinterpret_cast<wl_seat*>(proxyMarshalFlags(
            reinterpret_cast<wl_proxy*>(registry), WL_REGISTRY_BIND, seatInterface, version, 0,
            name, seatInterface->name, version, nullptr));
    }
    template <typename Object, typename Listener>
    void addListener(Object* object, const Listener* listener, void* data) const {
        proxyAddListener(reinterpret_cast<wl_proxy*>(object),
                         reinterpret_cast<void (**)(void)>(const_cast<Listener*>(listener)), data);
    }
    template <typename Object> void destroy(Object* object) const {
        proxyDestroy(reinterpret_cast<wl_proxy*>(object));
    }
};

template <typename Pointer> bool take(void* library, const char* name, Pointer& pointer) {
    pointer = reinterpret_cast<Pointer>(::dlsym(library, name));
    return pointer != nullptr;
}

// The library, loaded once; null, with the reason in `failure`, when it is not installed or
// lacks a function that the probe needs.
const WaylandClient* loadWaylandClient(std::string& failure) {
    static WaylandClient client;
    static bool loaded = false;
    if (loaded) {
        return &client;
    }
    void* library = ::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        failure = "libwayland-client is not installed";
        return nullptr;
    }
    loaded = take(library, "wl_display_connect", client.displayConnect) &&
             take(library, "wl_display_disconnect", client.displayDisconnect) &&
             take(library, "wl_display_get_fd", client.displayGetFd) &&
             take(library, "wl_display_get_error", client.displayGetError) &&
             take(library, "wl_display_flush", client.displayFlush) &&
             take(library, "wl_display_prepare_read", client.displayPrepareRead) &&
             take(library, "wl_display_cancel_read", client.displayCancelRead) &&
             take(library, "wl_display_read_events", client.displayReadEvents) &&
             take(library, "wl_display_dispatch_pending", client.displayDispatchPending) &&
             take(library, "wl_proxy_marshal_flags", client.proxyMarshalFlags) &&
             take(library, "wl_proxy_add_listener", client.proxyAddListener) &&
             take(library, "wl_proxy_destroy", client.proxyDestroy) &&
             take(library, "wl_proxy_get_version", client.proxyGetVersion) &&
             take(library, "wl_registry_interface", client.registryInterface) &&
             take(library, "wl_callback_interface", client.callbackInterface) &&
             take(library, "wl_seat_interface", client.seatInterface);
    if (!loaded) {
        // wl_proxy_marshal_flags came with libwayland 1.20.
        failure = "libwayland-client is older than 1.20";
        ::dlclose(library);
        return nullptr;
    }
    return &client;
}

struct Announced {
    const WaylandClient* client = nullptr;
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
    } else if (std::strcmp(interface, announced->client->seatInterface->name) == 0) {
        announced->globals.seat = true;
        // Version 1 has the capabilities event, all that is read here.
        wl_seat* seat = announced->client->bindSeat(registry, name, 1);
        announced->client->addListener(seat, &seatListener, announced);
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
bool roundtripBy(const WaylandClient& client, wl_display* display, Clock::time_point deadline,
                 std::string& failure) {
    bool done = false;
    wl_callback* sync = client.sync(display);
    client.addListener(sync, &syncListener, &done);
    bool answered = true;
    while (!done) {
        if (client.displayPrepareRead(display) != 0) {
            if (client.displayDispatchPending(display) < 0) {
                answered = false;
                break;
            }
            continue;
        }
        client.displayFlush(display);
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd connection = {client.displayGetFd(display), POLLIN, 0};
        const int ready = left > 0 ? ::poll(&connection, 1, static_cast<int>(left)) : 0;
        if (ready <= 0) {
            client.displayCancelRead(display);
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            failure = ready == 0 ? "the Wayland compositor did not answer in time"
                                 : std::string("cannot wait for the Wayland compositor: ") +
                                       std::strerror(errno);
            client.destroy(sync);
            return false;
        }
        if (client.displayReadEvents(display) < 0 || client.displayDispatchPending(display) < 0) {
            answered = false;
            break;
        }
    }
    client.destroy(sync);
    if (!answered) {
        failure = std::string("the connection to the Wayland compositor failed: ") +
                  std::strerror(client.displayGetError(display));
    }
    return answered;
}

struct DisplayDisconnect {
    const WaylandClient* client;
    void operator()(wl_display* display) const { client->displayDisconnect(display); }
};

} // namespace

std::optional<WaylandGlobals> probeWaylandGlobals(std::chrono::milliseconds limit,
                                                  std::string& failure) {
    const auto deadline = Clock::now() + limit;
    const WaylandClient* client = loadWaylandClient(failure);
    if (client == nullptr) {
        return std::nullopt;
    }
    std::unique_ptr<wl_display, DisplayDisconnect> display(client->displayConnect(nullptr),
                                                           DisplayDisconnect{client});
    if (!display) {
        failure = std::string("cannot connect to the Wayland compositor: ") + std::strerror(errno);
        return std::nullopt;
    }
    Announced announced;
    announced.client = client;
    announced.registry = client->getRegistry(display.get());
    client->addListener(announced.registry, &registryListener, &announced);
    // The first round trip brings the globals, the second the capabilities of the seats bound
    // while the first was read.
    const bool read =
        roundtripBy(*client, display.get(), deadline, failure) &&
        (announced.seats.empty() || roundtripBy(*client, display.get(), deadline, failure));
    for (wl_seat* seat : announced.seats) {
        client->destroy(seat);
    }
    client->destroy(announced.registry);
    if (!read) {
        return std::nullopt;
    }
    return announced.globals;
}
