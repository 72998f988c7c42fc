#include "wayland_library.h"

#include "posix/spawned_program.h"

#include <dlfcn.h>
#include <poll.h>

#include <cerrno>
#include <cstring>

// The generated protocol code of the data-control managers names the seat's interface, which
// lives in the library: it is compiled to name this copy instead, filled in when the library is
// loaded. The library compares interfaces by name, so a copy serves as the original.
extern "C" {
wl_interface shotnote_loaded_wl_seat_interface;
}

namespace {

template <typename Pointer> bool take(void* library, const char* name, Pointer& pointer) {
    pointer = reinterpret_cast<Pointer>(::dlsym(library, name));
    return pointer != nullptr;
}

void syncDone(void* data, wl_callback*, uint32_t) {
    *static_cast<bool*>(data) = true;
}

const wl_callback_listener syncListener = {syncDone};

} // namespace

wl_registry* WaylandClient::getRegistry(wl_display* display) const {
    auto* proxy = reinterpret_cast<wl_proxy*>(display);
    return reinterpret_cast<wl_registry*>(proxyMarshalFlags(
        proxy, WL_DISPLAY_GET_REGISTRY, registryInterface, proxyGetVersion(proxy), 0, nullptr));
}

wl_callback* WaylandClient::sync(wl_display* display) const {
    auto* proxy = reinterpret_cast<wl_proxy*>(display);
    return reinterpret_cast<wl_callback*>(proxyMarshalFlags(
        proxy, WL_DISPLAY_SYNC, callbackInterface, proxyGetVersion(proxy), 0, nullptr));
}

wl_proxy* WaylandClient::bind(wl_registry* registry, uint32_t name, const wl_interface* interface,
                              uint32_t version) const {
    return proxyMarshalFlags(reinterpret_cast<wl_proxy*>(registry), WL_REGISTRY_BIND, interface,
                             version, 0, name, interface->name, version, nullptr);
}

namespace {
WaylandClient client;
bool loaded = false;
} // namespace

const WaylandClient& loadedWaylandClient() {
    return client;
}

const WaylandClient* loadWaylandClient(std::string& failure) {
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
             take(library, "wl_display_dispatch", client.displayDispatch) &&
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
    shotnote_loaded_wl_seat_interface = *client.seatInterface;
    return &client;
}

bool roundtripBy(const WaylandClient& client, wl_display* display, WaylandDeadline deadline,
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
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd connection = {client.displayGetFd(display), POLLIN, 0};
        const int ready = left > 0 ? ::poll(&connection, 1, static_cast<int>(left)) : 0;
        if (ready <= 0) {
            client.displayCancelRead(display);
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            failure = ready == 0 ? "the Wayland compositor did not answer within " +
                                       secondsText(waylandBudget)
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
