#include "session_bus.h"

#include "process_inspection.h"

#include <systemd/sd-bus.h>

#include <signal.h>

#include <cstring>
#include <stdexcept>

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// A loaded machine running tests side by side can take seconds to start the daemon.
constexpr auto startLimit = std::chrono::seconds(30);

std::string errorText(int negativeErrno) {
    return std::strerror(-negativeErrno);
}

void check(int result, const std::string& what) {
    if (result < 0) {
        throw std::runtime_error(what + ": " + errorText(result));
    }
}

std::string textOf(const char* text) {
    return text == nullptr ? std::string() : std::string(text);
}

// Reads the hints of a Notify call (a{sv}): the names, and desktop-entry's value as a string.
void readHints(sd_bus_message* message, SentNotification& call) {
    check(sd_bus_message_enter_container(message, 'a', "{sv}"), "cannot read the hints");
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
        const char* name = nullptr;
        check(sd_bus_message_read(message, "s", &name), "cannot read a hint's name");
        call.hintNames.push_back(textOf(name));
        const char* contents = nullptr;
        check(sd_bus_message_peek_type(message, nullptr, &contents), "cannot read a hint");
        if (call.hintNames.back() == "desktop-entry" && contents != nullptr &&
            std::strcmp(contents, "s") == 0) {
            const char* value = nullptr;
            check(sd_bus_message_read(message, "v", "s", &value), "cannot read desktop-entry");
            call.desktopEntry = textOf(value);
        } else {
            check(sd_bus_message_skip(message, "v"), "cannot skip a hint");
        }
        check(sd_bus_message_exit_container(message), "cannot read the hints");
    }
    check(sd_bus_message_exit_container(message), "cannot read the hints");
}

SentNotification readNotifyCall(sd_bus_message* message) {
    SentNotification call;
    const char* appName = nullptr;
    const char* icon = nullptr;
    const char* summary = nullptr;
    const char* body = nullptr;
    check(sd_bus_message_read(message, "susss", &appName, &call.replacesId, &icon, &summary, &body),
          "cannot read a Notify call");
    call.appName = textOf(appName);
    call.icon = textOf(icon);
    call.summary = textOf(summary);
    call.body = textOf(body);
    char** actions = nullptr;
    check(sd_bus_message_read_strv(message, &actions), "cannot read a Notify call's actions");
    for (char** action = actions; action != nullptr && *action != nullptr; ++action) {
        call.actions.emplace_back(*action);
        std::free(*action);
    }
    std::free(actions);
    readHints(message, call);
    check(sd_bus_message_read(message, "i", &call.expireTimeout),
          "cannot read a Notify call's time-out");
    return call;
}

} // namespace

PrivateSessionBus::PrivateSessionBus(const std::string& folder) {
    const std::string socketPath = folder + "/bus";
    address_ = "unix:path=" + socketPath;
    SpawnOptions options;
    // It complains that it may not raise its file limit, which concerns no test.
    options.inheritError = false;
    options.readableOutput = true;
    // The daemon prints its address once it listens. Its socket file appears earlier, when it
    // is bound, and a client that connects in between is refused.
    daemon_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--config-file=" PRIVATE_BUS_CONFIG,
                                 "--address=" + address_, "--nofork", "--nopidfile",
                                 "--print-address=1"},
        options);
    const std::optional<std::string> listening = daemon_->readLine(startLimit);
    if (!listening || listening->rfind(address_, 0) != 0) {
        throw std::runtime_error("dbus-daemon did not start (is dbus-daemon installed?)");
    }
}

PrivateSessionBus::~PrivateSessionBus() {
    resume();
}

void PrivateSessionBus::pause() {
    pauseProcess(daemon_->pid());
    paused_ = true;
}

void PrivateSessionBus::resume() {
    if (paused_) {
        resumeProcess(daemon_->pid());
        paused_ = false;
    }
}

BusConnection::BusConnection(const std::string& address, bool monitor) {
    check(sd_bus_new(&bus_), "cannot make a bus connection");
    check(sd_bus_set_address(bus_, address.c_str()), "bad bus address " + address);
    check(sd_bus_set_bus_client(bus_, 1), "cannot make a bus client");
    if (monitor) {
        check(sd_bus_set_monitor(bus_, 1), "cannot make a bus monitor");
    }
    check(sd_bus_start(bus_), "cannot connect to the bus " + address);
}

BusConnection::~BusConnection() {
    sd_bus_flush_close_unref(bus_);
}

bool BusClient::nameHasOwner(const std::string& name) const {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int called = sd_bus_call_method(get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                          "org.freedesktop.DBus", "NameHasOwner", &error, &reply,
                                          "s", name.c_str());
    const std::string message = textOf(error.message);
    sd_bus_error_free(&error);
    if (called < 0) {
        throw std::runtime_error("NameHasOwner failed: " + message);
    }
    int owned = 0;
    const int read = sd_bus_message_read(reply, "b", &owned);
    sd_bus_message_unref(reply);
    check(read, "cannot read the answer to NameHasOwner");
    return owned != 0;
}

NotificationMonitor::NotificationMonitor(const std::string& address) : connection_(address, true) {
    sd_bus_message* call = nullptr;
    check(sd_bus_message_new_method_call(connection_.get(), &call, "org.freedesktop.DBus",
                                         "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring",
                                         "BecomeMonitor"),
          "cannot make the call BecomeMonitor");
    // The calls of Notify, and every answer: which of them answer a Notify call shows only by
    // the serial number they name.
    char notifyCalls[] = "type='method_call',interface='org.freedesktop.Notifications',"
                         "member='Notify'";
    char answers[] = "type='method_return'";
    char errors[] = "type='error'";
    char* matches[] = {notifyCalls, answers, errors, nullptr};
    int appended = sd_bus_message_append_strv(call, matches);
    if (appended >= 0) {
        appended = sd_bus_message_append(call, "u", 0u);
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int called =
        appended < 0 ? appended : sd_bus_call(connection_.get(), call, 0, &error, nullptr);
    sd_bus_message_unref(call);
    const std::string message = textOf(error.message);
    sd_bus_error_free(&error);
    if (called < 0) {
        throw std::runtime_error("the bus did not take the monitor: " +
                                 (message.empty() ? errorText(called) : message));
    }
}

const std::vector<SentNotification>& NotificationMonitor::calls(Seconds within) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(within);
    readUntil(Clock::now());
    while (!everyCallAnswered() && Clock::now() < deadline) {
        readUntil(std::min(deadline, Clock::now() + std::chrono::milliseconds(50)));
    }
    return calls_;
}

void NotificationMonitor::settle(Seconds quiet) {
    const auto span = std::chrono::duration_cast<Clock::duration>(quiet);
    while (readUntil(Clock::now() + span)) {
    }
}

bool NotificationMonitor::readUntil(Clock::time_point deadline) {
    bool gotAny = false;
    for (;;) {
        sd_bus_message* message = nullptr;
        const int processed = sd_bus_process(connection_.get(), &message);
        check(processed, "cannot read from the bus");
        if (message != nullptr) {
            gotAny = true;
            try {
                record(message);
            } catch (...) {
                sd_bus_message_unref(message);
                throw;
            }
            sd_bus_message_unref(message);
            continue;
        }
        if (processed > 0) {
            continue;
        }
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) {
            return gotAny;
        }
        const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(left);
        const int waited =
            sd_bus_wait(connection_.get(), static_cast<std::uint64_t>(microseconds.count()));
        check(waited, "cannot wait on the bus");
        if (waited == 0) {
            return gotAny;
        }
    }
}

void NotificationMonitor::record(sd_bus_message* message) {
    std::uint8_t type = 0;
    check(sd_bus_message_get_type(message, &type), "cannot read a message's type");
    if (type == SD_BUS_MESSAGE_METHOD_CALL) {
        // Sent to the service's name: GNOME Shell's notification service passes each call on to
        // the shell with the same interface, which is not a call of its own.
        if (!sd_bus_message_is_method_call(message, "org.freedesktop.Notifications", "Notify") ||
            textOf(sd_bus_message_get_destination(message)) != "org.freedesktop.Notifications") {
            return;
        }
        std::uint64_t cookie = 0;
        check(sd_bus_message_get_cookie(message, &cookie), "cannot read a call's serial number");
        calls_.push_back(readNotifyCall(message));
        callOrigins_.emplace_back(textOf(sd_bus_message_get_sender(message)), cookie);
        return;
    }
    if (type != SD_BUS_MESSAGE_METHOD_RETURN && type != SD_BUS_MESSAGE_METHOD_ERROR) {
        return;
    }
    std::uint64_t replyCookie = 0;
    if (sd_bus_message_get_reply_cookie(message, &replyCookie) < 0) {
        return;
    }
    const std::string destination = textOf(sd_bus_message_get_destination(message));
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        if (callOrigins_[i] != std::make_pair(destination, replyCookie)) {
            continue;
        }
        if (type == SD_BUS_MESSAGE_METHOD_ERROR) {
            const sd_bus_error* error = sd_bus_message_get_error(message);
            calls_[i].errorName = error != nullptr ? textOf(error->name) : "an error";
        } else {
            std::uint32_t id = 0;
            check(sd_bus_message_read(message, "u", &id), "cannot read the answer to Notify");
            calls_[i].answeredId = id;
        }
    }
}

bool NotificationMonitor::everyCallAnswered() const {
    for (const SentNotification& call : calls_) {
        if (!call.answeredId && call.errorName.empty()) {
            return false;
        }
    }
    return true;
}

} // namespace testsupport
