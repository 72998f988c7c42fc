#pragma once

#include "sd_bus_handles.h"

#include <chrono>
#include <cstdint>
#include <string>

// Follows shotnote's notification on the screen once the run is over, to forget it
// (notification_id_file.h) when it is gone, so that the next run replaces it only while it is
// still shown: Plasma keeps an expired notification in its history, and one that replaces it
// there updates the history and shows no popup. A server says when one of its notifications
// has expired or was closed with the signal NotificationClosed, to every client (Plasma) or
// only to the connection that sent it (dunst, GNOME Shell), so the watch is on that
// connection; and a server's notifications go with it when it leaves the bus.
class NotificationWatch {
public:
    // Asks the bus for those signals on `bus`, the connection that sends the notification,
    // before it sends it: the bus then passes on every signal about it. Nothing is waited for
    // here.
    explicit NotificationWatch(sd_bus* bus);
    NotificationWatch(const NotificationWatch&) = delete;
    NotificationWatch& operator=(const NotificationWatch&) = delete;

    // Waits until the notification `id`, stored as followed by this connection, is gone, and
    // then forgets it; or until a later run has stored its own (which waits for this
    // connection to leave the bus before it replaces the notification), the bus has gone, or
    // `limit` has passed, and then leaves it stored.
    void follow(std::uint32_t id, std::chrono::seconds limit);

    // What the bus's callbacks note.
    struct Seen {
        std::uint32_t id = 0;
        bool gone = false;
    };

private:
    sd_bus* bus_;
    Seen seen_;
    Slot closedMatch_;
    Slot serverMatch_;
};
