#include "notification_watch.h"

#include "notification_id_file.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>

namespace {

using Clock = std::chrono::steady_clock;

// From the server that owns the service's name.
constexpr const char* closedSignals =
    "type='signal',sender='org.freedesktop.Notifications',path='/org/freedesktop/Notifications',"
    "interface='org.freedesktop.Notifications',member='NotificationClosed'";
// The bus's word that the service's name has another owner, or none.
constexpr const char* serverChanges =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
    "arg0='org.freedesktop.Notifications'";

int noteClosed(sd_bus_message* signal, void* seen, sd_bus_error* /*unused*/) {
    auto& watch = *static_cast<NotificationWatch::Seen*>(seen);
    std::uint32_t id = 0;
    std::uint32_t reason = 0;
    if (sd_bus_message_read(signal, "uu", &id, &reason) >= 0 && id == watch.id) {
        watch.gone = true;
    }
    return 0;
}

// A server that leaves the bus takes its notifications with it; one that takes its place
// gives ids of its own.
int noteServerChange(sd_bus_message* /*unused*/, void* seen, sd_bus_error* /*unused*/) {
    static_cast<NotificationWatch::Seen*>(seen)->gone = true;
    return 0;
}

// Milliseconds from now until `end`, for poll, and no later than the bus's own next timeout.
int pollTime(sd_bus* bus, Clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    std::uint64_t busTimeout = 0;
    if (sd_bus_get_timeout(bus, &busTimeout) >= 0 && busTimeout != UINT64_MAX) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const auto nowMicroseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000000 +
                                     static_cast<std::uint64_t>(now.tv_nsec) / 1000;
        const auto busLeft =
            busTimeout > nowMicroseconds ? (busTimeout - nowMicroseconds + 999) / 1000 : 0;
        left = std::min<long long>(left, static_cast<long long>(busLeft));
    }
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

} // namespace

NotificationWatch::NotificationWatch(sd_bus* bus) : bus_(bus) {
    // Sent on this connection before the notification, the bus takes them first. Should it
    // refuse one, the signals that it asks for simply never come.
    sd_bus_slot* slot = nullptr;
    if (sd_bus_add_match_async(bus, &slot, closedSignals, noteClosed, nullptr, &seen_) >= 0) {
        closedMatch_.reset(slot);
    }
    if (sd_bus_add_match_async(bus, &slot, serverChanges, noteServerChange, nullptr, &seen_) >= 0) {
        serverMatch_.reset(slot);
    }
}

void NotificationWatch::follow(std::uint32_t id, std::chrono::seconds limit) {
    seen_.id = id;
    const char* follower = nullptr;
    if (sd_bus_get_unique_name(bus_, &follower) < 0) {
        return;
    }
    const std::string ourName = follower;
    // A later run stores its notification by renaming its file over this one's.
    const int idFolder = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (idFolder < 0) {
        return;
    }
    if (::inotify_add_watch(idFolder, notificationIdFolder().c_str(),
                            IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                IN_DELETE_SELF | IN_MOVE_SELF) < 0) {
        ::close(idFolder);
        return;
    }
    const auto end = Clock::now() + limit;
    while (notificationIsFollowedBy(ourName)) {
        const int processed = sd_bus_process(bus_, nullptr);
        if (processed < 0) {
            break;
        }
        if (seen_.gone) {
            forgetNotification(ourName);
            break;
        }
        if (processed > 0) {
            continue;
        }
        if (Clock::now() >= end) {
            break;
        }
        const int busEvents = sd_bus_get_events(bus_);
        pollfd waits[] = {
            {sd_bus_get_fd(bus_), static_cast<short>(busEvents < 0 ? 0 : busEvents), 0},
            {idFolder, POLLIN, 0}};
        if (::poll(waits, 2, pollTime(bus_, end)) < 0 && errno != EINTR) {
            break;
        }
        if (waits[1].revents != 0) {
            // What changed is read from the file itself.
            alignas(inotify_event) char events[4096];
            while (::read(idFolder, events, sizeof events) > 0) {
            }
        }
    }
    ::close(idFolder);
}
