#include "notify_platform.h"

#include "notification_id_file.h"
#include "notification_watch.h"
#include "process_end.h"
#include "sd_bus_handles.h"
#include "short_limits.h"
#include "utf8_text.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

// The server is reached through sd-bus (libsystemd), which only shotnote-notify links: no
// helper program is started, which would cost more than the rest of the run, and sd-bus needs
// no main loop. Every wait on the bus, from connecting to each reply, is done here against the
// run's deadline: sd-bus's own blocking calls would wait for a bus that does not answer with
// timeouts of their own, 25 s and more.

namespace {

// The desktop entry whose run this is (packaging/linux/shotnote.desktop), by which a server
// can show the entry's name and icon, and group the notifications of the entry.
constexpr const char* desktopEntry = "shotnote";
constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* objectPath = "/org/freedesktop/Notifications";
// Each call to the server gets at most this time, and what is left of the run's: a bus that
// takes the connection and answers nothing, or a server that hangs, costs no more than that.
constexpr std::chrono::milliseconds callLimit = limitInThisBuild(notificationCallLimit);

// How long the notification is followed on the screen after the run, at most. Plasma expires
// each notification after at most three minutes (its longest popup time, two minutes, and one
// more) and says so; GNOME Shell keeps one in its list until the user clears it, and says so
// then. After this time the watch ends and the notification stays stored: it is taken for
// still shown.
constexpr std::chrono::seconds followLimit{200};
// How long a run waits for the run that follows the notification it replaces to leave the bus.
constexpr std::chrono::milliseconds handOverLimit{2000};

// Set in the process that deliverNotification forks: the notification it shows is stored and
// followed from there once it is shown, on the connection that sent it.
bool followsAfterShowing = false;
struct FollowedNotification {
    Bus bus;
    std::unique_ptr<NotificationWatch> watch;
    std::uint32_t id = 0;
};
FollowedNotification followed;

// In the process of its own, once the notification is shown: it follows it apart from the run,
// which may have ended, from its own session, out of the run's folder and with nothing of the
// run's output, so that neither a script nor a terminal waits on it.
void followShownNotification() {
    if (!followed.watch) {
        return;
    }
    ::setsid();
    if (::chdir("/") != 0) {
        return;
    }
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull < 0) {
        return;
    }
    for (int standard = 0; standard <= 2; ++standard) {
        ::dup2(devNull, standard);
    }
    // Nothing of what the run was given stays open but the connection: a caller that reads a
    // pipe to its end, as a script's `$(...)` does, would otherwise wait for the notification
    // to go.
    const int connection = sd_bus_get_fd(followed.bus.get());
    if (connection < 3) {
        return;
    }
    ::close_range(3, static_cast<unsigned>(connection) - 1, 0);
    ::close_range(static_cast<unsigned>(connection) + 1, ~0U, 0);
    followed.watch->follow(followed.id, followLimit);
}

std::string systemError(int negativeErrno) {
    return std::strerror(-negativeErrno);
}

std::string seconds(std::chrono::milliseconds time) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(time.count()) / 1000);
    return text;
}

// The reply to a call, once it has come: the answer, or the error that the bus or the server
// gave in its place.
struct PendingReply {
    bool arrived = false;
    Message reply;
    std::string errorName;
    std::string error;
};

int receiveReply(sd_bus_message* reply, void* pendingReply, sd_bus_error* /*unused*/) {
    auto& pending = *static_cast<PendingReply*>(pendingReply);
    pending.arrived = true;
    if (const sd_bus_error* error = sd_bus_message_get_error(reply)) {
        pending.errorName = error->name ? error->name : "";
        pending.error = std::string(error->name ? error->name : "an error") + ": " +
                        (error->message ? error->message : "");
    } else {
        pending.reply.reset(sd_bus_message_ref(reply));
    }
    return 1;
}

// Sends `call` and waits for its reply, at most the time that is left of the run's deadline
// and no more than callLimit. The connection's own start (authentication and the bus's Hello)
// happens within the same wait. The reply, or nothing with the reason in `failure` (and the
// error's name in `errorName`, where the reply was one).
Message callWithin(sd_bus* bus, sd_bus_message* call, const char* method, RunDeadline deadline,
                   std::string& failure, std::string* errorName = nullptr) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto time =
        std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - start),
                   std::chrono::milliseconds{0}, callLimit);
    const auto callDeadline = start + time;

    PendingReply pending;
    sd_bus_slot* slot = nullptr;
    // With sd-bus's default timeout for the call (25 s), far beyond callDeadline: the wait below
    // alone decides when the call has had its time, so that it is always said the same way.
    int result = sd_bus_call_async(bus, &slot, call, receiveReply, &pending, 0);
    const Slot callSlot(slot);
    if (result < 0) {
        failure = std::string("cannot call ") + method + ": " + systemError(result);
        return nullptr;
    }
    while (!pending.arrived) {
        result = sd_bus_process(bus, nullptr);
        if (result < 0) {
            failure =
                std::string("the session bus failed during ") + method + ": " + systemError(result);
            return nullptr;
        }
        if (result > 0) {
            continue;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(callDeadline - Clock::now());
        if (left.count() <= 0) {
            failure = std::string("no answer to ") + method + " within " + seconds(time);
            return nullptr;
        }
        result = sd_bus_wait(bus, static_cast<std::uint64_t>(left.count()));
        if (result < 0) {
            failure =
                std::string("the session bus failed during ") + method + ": " + systemError(result);
            return nullptr;
        }
    }
    if (!pending.reply) {
        failure = std::string(method) + ": " + pending.error;
        if (errorName != nullptr) {
            *errorName = pending.errorName;
        }
    }
    return std::move(pending.reply);
}

Message newCall(sd_bus* bus, const char* method, const char* destination = service,
                const char* path = objectPath, const char* interface = service) {
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(bus, &call, destination, path, interface, method) < 0) {
        return nullptr;
    }
    return Message(call);
}

// Whether some connection has the unique name `name`, which ends with the process that has it;
// false also where the bus does not tell in time.
bool connectionIsThere(sd_bus* bus, const std::string& name, RunDeadline deadline) {
    const Message call = newCall(bus, "NameHasOwner", "org.freedesktop.DBus",
                                 "/org/freedesktop/DBus", "org.freedesktop.DBus");
    std::string failure;
    if (!call || sd_bus_message_append(call.get(), "s", name.c_str()) < 0) {
        return false;
    }
    const Message reply = callWithin(bus, call.get(), "NameHasOwner", deadline, failure);
    int owned = 0;
    return reply && sd_bus_message_read(reply.get(), "b", &owned) >= 0 && owned != 0;
}

// The id of the notification to replace: the stored one, still shown. A run that still follows
// it is told to leave first, by this connection's storing it as its own (it watches the stored
// notification), and waited for until it has left the bus: GNOME Shell lets only the
// connection that sent a notification replace it, or any once that one has gone.
std::uint32_t takeOver(sd_bus* bus, const StoredNotification& stored, RunDeadline deadline) {
    if (!followsAfterShowing || !connectionIsThere(bus, stored.follower, deadline)) {
        return stored.id;
    }
    // The connection is started by now: its unique name is known without waiting.
    const char* ourName = nullptr;
    if (sd_bus_get_unique_name(bus, &ourName) < 0 || !storeNotification({stored.id, ourName})) {
        return stored.id;
    }
    // It sees its file replaced, and leaves within milliseconds.
    const auto handOver = std::min(deadline, std::chrono::steady_clock::now() + handOverLimit);
    while (connectionIsThere(bus, stored.follower, handOver)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return stored.id;
}

// Servers that read the body as markup say so with the capability "body-markup"; to the
// others, markup would show through as text.
bool askReadsMarkup(sd_bus* bus, RunDeadline deadline, bool& readsMarkup, std::string& failure) {
    const Message call = newCall(bus, "GetCapabilities");
    if (!call) {
        failure = "cannot make the call GetCapabilities";
        return false;
    }
    const Message reply = callWithin(bus, call.get(), "GetCapabilities", deadline, failure);
    if (!reply) {
        return false;
    }
    if (sd_bus_message_enter_container(reply.get(), 'a', "s") < 0) {
        failure = "the notification server answered GetCapabilities with no list of strings";
        return false;
    }
    readsMarkup = false;
    const char* capability = nullptr;
    while (sd_bus_message_read(reply.get(), "s", &capability) > 0) {
        readsMarkup = readsMarkup || std::strcmp(capability, "body-markup") == 0;
    }
    return true;
}

} // namespace

// shotnote-notify on Linux: the copy ends within 5 s (the Wayland compositor's budget, the X
// server's budget and wl-copy's limit, each bounded on its own), and the notification gets the
// rest, far more than the few milliseconds that it takes.
const std::chrono::milliseconds notifyRunLimit{10000};

void deliverNotification(const std::function<void()>& delivery) {
    // What the run has written goes out once, before the fork.
    flushOutput();
    const pid_t deliverer = ::fork();
    if (deliverer > 0) {
        return;
    }
    if (deliverer < 0) {
        // Without a process of its own, the run waits for the answer itself, and nothing
        // follows the notification.
        delivery();
        return;
    }
    followsAfterShowing = true;
    delivery();
    followShownNotification();
    // Nothing of the run's clean-up is this process's to do: what it wrote is unbuffered.
    ::_exit(0);
}

// Every wait of the run is bounded where it happens, so nothing needs ending from outside: that
// would also leave behind a wl-copy that was still waiting, in its own session, to take the
// clipboard later.
void guardRunDeadline(RunDeadline, const std::atomic<int>&) {}

bool showNotification(const Notice& notice, RunDeadline deadline, std::string& failure) {
    // Connecting to a socket that nobody listens on, or that is not there, fails at once; a bus
    // that takes the connection and answers nothing is waited for in callWithin.
    sd_bus* opened = nullptr;
    const int result = sd_bus_open_user(&opened);
    Bus bus(opened);
    if (result == -ENOMEDIUM) {
        // sd-bus's word for a session that names no bus: no address, and no runtime folder in
        // which to look for one.
        failure = "cannot connect to the session bus: neither DBUS_SESSION_BUS_ADDRESS nor "
                  "XDG_RUNTIME_DIR is set";
        return false;
    }
    if (result < 0) {
        failure = "cannot connect to the session bus: " + systemError(result);
        return false;
    }

    // A body without a character that markup would take for its own, as most lines of shooting
    // data are, reads the same to every server: the server need not be asked, which saves a
    // round trip to it on nearly every run.
    const std::string escapedBody = escapeMarkup(notice.body);
    bool readsMarkup = false;
    if (escapedBody != notice.body && !askReadsMarkup(bus.get(), deadline, readsMarkup, failure)) {
        return false;
    }

    // Where nothing can follow the notification on the screen, it is not stored: nothing would
    // know when it is gone.
    std::unique_ptr<NotificationWatch> watch;
    if (followsAfterShowing && !notificationIdFolder().empty()) {
        watch = std::make_unique<NotificationWatch>(bus.get());
    }
    const std::optional<StoredNotification> stored = readStoredNotification();
    std::uint32_t replacedId = stored ? takeOver(bus.get(), *stored, deadline) : 0;

    Message reply;
    std::string lastErrorName;
    for (;;) {
        // D-Bus carries UTF-8 only, and refuses a message with a string that is none.
        const Message call = newCall(bus.get(), "Notify");
        if (!call ||
            sd_bus_message_append(call.get(), "susssasa{sv}i", noticeApplicationName, replacedId,
                                  validUtf8(notice.icon).c_str(), validUtf8(notice.summary).c_str(),
                                  validUtf8(readsMarkup ? escapedBody : notice.body).c_str(), 0, 1,
                                  "desktop-entry", "s", desktopEntry, -1) < 0) {
            failure = "cannot make the call Notify";
            return false;
        }
        reply = callWithin(bus.get(), call.get(), "Notify", deadline, failure, &lastErrorName);
        // A notification that another connection still holds, as GNOME Shell refuses to replace
        // it then, is shown as one of its own.
        if (reply || replacedId == 0 || lastErrorName != "org.freedesktop.DBus.Error.InvalidArgs") {
            break;
        }
        replacedId = 0;
    }
    if (!reply) {
        // Plasma refuses a notification that repeats the one it showed less than a second ago:
        // that one, the same, is still shown, and followed as it was.
        return lastErrorName == "org.freedesktop.Notifications.Error.ExcessNotificationGeneration";
    }
    std::uint32_t id = 0;
    if (sd_bus_message_read(reply.get(), "u", &id) < 0) {
        failure = "the notification server answered Notify with no id";
        return false;
    }
    const char* ourName = nullptr;
    if (watch && sd_bus_get_unique_name(bus.get(), &ourName) >= 0 &&
        storeNotification({id, ourName})) {
        followed = {std::move(bus), std::move(watch), id};
    }
    return true;
}
