#pragma once

// For the library's types and constants only: its functions and interfaces are reached through
// the WaylandClient table below, so that a call that bypassed it would fail to link.
#include <wayland-client-core.h>
#include <wayland-client-protocol.h>

#include <chrono>
#include <memory>
#include <string>

// libwayland-client, loaded only when a run in a Wayland session asks the compositor: runs on
// X11 then map neither it nor libffi, which it brings, and a system without it still copies
// through X11 or wl-copy. The core protocol's requests, which its header writes as inline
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
    int (*displayDispatch)(wl_display*);
    int (*displayDispatchPending)(wl_display*);
    wl_proxy* (*proxyMarshalFlags)(wl_proxy*, uint32_t, const wl_interface*, uint32_t, uint32_t,
                                   ...);
    int (*proxyAddListener)(wl_proxy*, void (**)(void), void*);
    void (*proxyDestroy)(wl_proxy*);
    uint32_t (*proxyGetVersion)(wl_proxy*);
    const wl_interface* registryInterface;
    const wl_interface* callbackInterface;
    const wl_interface* seatInterface;

    wl_registry* getRegistry(wl_display* display) const;
    wl_callback* sync(wl_display* display) const;
    // Binds the global `name` as `interface` at `version`.
    wl_proxy* bind(wl_registry* registry, uint32_t name, const wl_interface* interface,
                   uint32_t version) const;

    template <typename Object, typename Listener>
    void addListener(Object* object, const Listener* listener, void* data) const {
        proxyAddListener(reinterpret_cast<wl_proxy*>(object),
                         reinterpret_cast<void (**)(void)>(const_cast<Listener*>(listener)), data);
    }
    template <typename Object> void destroy(Object* object) const {
        proxyDestroy(reinterpret_cast<wl_proxy*>(object));
    }
};

// The library, loaded once; null, with the reason in `failure`, when it is not installed or
// lacks a function that the clipboard needs.
const WaylandClient* loadWaylandClient(std::string& failure);
// The library once loadWaylandClient has succeeded.
const WaylandClient& loadedWaylandClient();

using WaylandDeadline = std::chrono::steady_clock::time_point;

// Everything a run waits for from the compositor, from the connection to the confirmed
// selection, comes out of this budget, which starts as the clipboard is opened. A few round
// trips of a few milliseconds each are all it takes; a compositor that has not answered by then
// has stopped or hung, and the run ends without having changed the clipboard.
constexpr std::chrono::milliseconds waylandBudget{1000};

// wl_display_roundtrip with a deadline (the end of waylandBudget): a compositor that has
// stalled must not hold the run. False, with the reason in `failure`, when it has not answered
// by then or the connection failed.
bool roundtripBy(const WaylandClient& client, wl_display* display, WaylandDeadline deadline,
                 std::string& failure);

struct DisplayDisconnect {
    const WaylandClient* client;
    void operator()(wl_display* display) const { client->displayDisconnect(display); }
};
using WaylandDisplay = std::unique_ptr<wl_display, DisplayDisconnect>;
