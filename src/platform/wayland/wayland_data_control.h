#pragma once

#include "wayland_globals.h"

#include <string>

// Which data-control protocol a publication speaks: the standard one where the compositor
// offers it, wlroots' older one where that is all it offers.
enum class DataControlProtocol { ext, wlr };

// Sets the clipboard of the compositor's first seat to `text` through its data-control manager,
// without a window or keyboard focus, and passes the selection on to a detached holder process
// that serves it until another client takes the selection or the compositor goes away. From
// then on the holder alone speaks on the connection. Everything it waits for comes by
// `deadline`; a compositor that does not answer by then leaves the clipboard as it was. False,
// with the reason in `failure`, when the selection could not be set or no holder started.
bool publishThroughDataControl(WaylandCompositor& compositor, const std::string& text,
                               WaylandDeadline deadline, std::string& failure);

// The protocol publishThroughDataControl speaks with `compositor`; it needs one of them.
DataControlProtocol chosenDataControl(const WaylandCompositor& compositor);
