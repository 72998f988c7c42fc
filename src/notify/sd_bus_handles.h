#pragma once

#include <systemd/sd-bus.h>

#include <memory>

// Owners of sd-bus's objects for shotnote-notify's talks with the notification server.

// Closed without a flush: every call has had its reply by then, and a flush would wait on a
// bus that does not answer beyond the run's deadline.
struct BusClose {
    void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
};
struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
struct SlotUnref {
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
using Bus = std::unique_ptr<sd_bus, BusClose>;
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;
using Slot = std::unique_ptr<sd_bus_slot, SlotUnref>;
