#pragma once

// The data-control protocols' requests and listeners, generated at build time by
// wayland-scanner from the protocol files in protocols/. The generated requests call
// libwayland's proxy functions by name; since the library is loaded at run time, those names
// lead here to the loaded library's functions. Include only after loadWaylandClient has
// succeeded for the calls to reach anything.
#include "wayland_library.h"

#define wl_proxy_marshal_flags loadedWaylandClient().proxyMarshalFlags
#define wl_proxy_get_version loadedWaylandClient().proxyGetVersion
#define wl_proxy_add_listener loadedWaylandClient().proxyAddListener
#define wl_proxy_destroy loadedWaylandClient().proxyDestroy

#include "ext-data-control-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#undef wl_proxy_marshal_flags
#undef wl_proxy_get_version
#undef wl_proxy_add_listener
#undef wl_proxy_destroy
