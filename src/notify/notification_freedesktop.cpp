#include "notify_platform.h"

#include "notification_id_file.h"
#include "process_end.h"
#include "utf8_text.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

// The server is reached through sd-bus (libsystemd), which only shotnote-notify links: no
// helper program is started, which would cost more than the rest of the run, and sd-bus needs
// no main loop. Every wait on the bus, from connecting to each reply, is done here against the
// run's deadline: sd-bus's own blocking calls would wait for a bus that does not answer with
// timeouts of their own, 25 s and more.

namespace {

constexpr const char* applicationName = "shotnote";
// The desktop entry whose run this is (packaging/linux/shotnote.desktop), by which a server
// can show the entry's name and icon, and group the notifications of the entry.
constexpr const char* desktopEntry = "shotnote";
constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* objectPath = "/org/freedesktop/Notifications";
// Each call to the server gets at most this time, and what is left of the run's: a bus that
// takes the connection and answers nothing, or a server that hangs, costs no more than that.
constexpr std::chrono::milliseconds callLimit{6000};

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
    std::string error;
};

int receiveReply(sd_bus_message* reply, void* pendingReply, sd_bus_error* /*unused*/) {
    auto& pending = *static_cast<PendingReply*>(pendingReply);
    pending.arrived = true;
    if (const sd_bus_error* error = sd_bus_message_get_error(reply)) {
        pending.error = std::string(error->name ? error->name : "an error") + ": " +
                        (error->message ? error->message : "");
    } else {
        pending.reply.reset(sd_bus_message_ref(reply));
    }
    return 1;
}

// Sends `call` and waits for its reply, at most the time that is left of the run's deadline
// and no more than callLimit. The connection's own start (authentication and the bus's Hello)
// happens within the same wait. The reply, or nothing with the reason in `failure`.
Message callWithin(sd_bus* bus, sd_bus_message* call, const char* method, RunDeadline deadline,
                   std::string& failure) {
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
    }
    return std::move(pending.reply);
}

Message newCall(sd_bus* bus, const char* method) {
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(bus, &call, service, objectPath, service, method) < 0) {
        return nullptr;
    }
    return Message(call);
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
    // Without a process of its own, the run waits for the answer itself.
    delivery();
    if (deliverer == 0) {
        // Nothing of the run's clean-up is this process's to do: what it wrote is unbuffered.
        ::_exit(0);
    }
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
    const Bus bus(opened);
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

    // D-Bus carries UTF-8 only, and refuses a message with a string that is none.
    const Message call = newCall(bus.get(), "Notify");
    if (!call ||
        sd_bus_message_append(call.get(), "susssasa{sv}i", applicationName, readNotificationId(),
                              validUtf8(notice.icon).c_str(), validUtf8(notice.summary).c_str(),
                              validUtf8(readsMarkup ? escapedBody : notice.body).c_str(), 0, 1,
                              "desktop-entry", "s", desktopEntry, -1) < 0) {
        failure = "cannot make the call Notify";
        return false;
    }
    const Message reply = callWithin(bus.get(), call.get(), "Notify", deadline, failure);
    if (!reply) {
        return false;
    }
    std::uint32_t id = 0;
    if (sd_bus_message_read(reply.get(), "u", &id) < 0) {
        failure = "the notification server answered Notify with no id";
        return false;
    }
    storeNotificationId(id);
    return true;
}
