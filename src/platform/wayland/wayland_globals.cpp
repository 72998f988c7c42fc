#include "wayland_globals.h"

#include <cerrno>
#include <cstring>

namespace {

void seatCapabilities(void* data, wl_seat*, uint32_t capabilities) {
    auto* compositor = static_cast<WaylandCompositor*>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0) {
        compositor->globals.keyboard = true;
    }
}

void seatName(void*, wl_seat*, const char*) {}

const wl_seat_listener seatListener = {seatCapabilities, seatName};

void globalAnnounced(void* data, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
    auto* compositor = static_cast<WaylandCompositor*>(data);
    const WaylandClient& client = *compositor->client;
    if (std::strcmp(interface, "ext_data_control_manager_v1") == 0) {
        compositor->extDataControl = AnnouncedGlobal{name, version};
        compositor->globals.dataControl = true;
    } else if (std::strcmp(interface, "zwlr_data_control_manager_v1") == 0) {
        compositor->wlrDataControl = AnnouncedGlobal{name, version};
        compositor->globals.dataControl = true;
    } else if (std::strcmp(interface, client.seatInterface->name) == 0) {
        compositor->globals.seat = true;
        // Version 1 has the capabilities event, all that is read here, and serves a
        // data-control device.
        auto* seat =
            reinterpret_cast<wl_seat*>(client.bind(registry, name, client.seatInterface, 1));
        client.addListener(seat, &seatListener, compositor);
        compositor->seats.push_back(seat);
    }
}

void globalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {globalAnnounced, globalRemoved};

} // namespace

WaylandCompositor::~WaylandCompositor() {
    if (client == nullptr) {
        return;
    }
    for (wl_seat* seat : seats) {
        client->destroy(seat);
    }
    if (registry != nullptr) {
        client->destroy(registry);
    }
}

WaylandProbe probeWaylandCompositor(WaylandCompositor& compositor, WaylandDeadline deadline,
                                    std::string& failure) {
    const WaylandClient* client = loadWaylandClient(failure);
    if (client == nullptr) {
        return WaylandProbe::noLibrary;
    }
    compositor.display = WaylandDisplay(client->displayConnect(nullptr), DisplayDisconnect{client});
    if (!compositor.display) {
        failure = std::string("cannot connect to the Wayland compositor: ") + std::strerror(errno);
        return WaylandProbe::unreachable;
    }
    compositor.client = client;
    compositor.registry = client->getRegistry(compositor.display.get());
    client->addListener(compositor.registry, &registryListener, &compositor);
    // The first round trip brings the globals, the second the capabilities of the seats bound
    // while the first was read.
    const bool read = roundtripBy(*client, compositor.display.get(), deadline, failure) &&
                      (compositor.seats.empty() ||
                       roundtripBy(*client, compositor.display.get(), deadline, failure));
    return read ? WaylandProbe::answered : WaylandProbe::unreachable;
}
