#pragma once

// A private D-Bus session bus for one test, and the test's own two ends on it: a client that
// calls services, and a monitor that records every notification sent over the bus with its
// answer, as `busctl monitor` shows them. Both speak D-Bus through sd-bus, independently of the
// program under test.
#include "process.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sd_bus;
struct sd_bus_message;

namespace testsupport {

// dbus-daemon with the tests' private configuration (private-bus.conf): it starts no service
// on demand, so a name that nobody owns stays unowned. Construction returns once clients can
// connect; it throws std::runtime_error when the daemon does not start.
class PrivateSessionBus {
public:
    // The bus's socket goes into `folder`, which must outlive the bus.
    explicit PrivateSessionBus(const std::string& folder);
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // The value for DBUS_SESSION_BUS_ADDRESS.
    const std::string& address() const { return address_; }

    // Stops the daemon with SIGSTOP, as a bus that hangs: it keeps its socket and every
    // connection and answers nothing until resume().
    void pause();
    void resume();

private:
    std::string address_;
    std::unique_ptr<ChildProcess> daemon_;
    bool paused_ = false;
};

// An open connection to a bus, closed when it leaves scope.
class BusConnection {
public:
    BusConnection(const std::string& address, bool monitor);
    ~BusConnection();
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    sd_bus* get() const { return bus_; }

private:
    sd_bus* bus_ = nullptr;
};

// A client of the bus for the test's own calls.
class BusClient {
public:
    explicit BusClient(const std::string& address) : connection_(address, false) {}

    // Whether some connection owns `name` now.
    bool nameHasOwner(const std::string& name) const;
    sd_bus* get() const { return connection_.get(); }

private:
    BusConnection connection_;
};

// One call of org.freedesktop.Notifications.Notify as it went over the bus, with its answer.
struct SentNotification {
    std::string appName;
    std::uint32_t replacesId = 0;
    std::string icon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    // The hint "desktop-entry", when given, as a string; the names of every hint given.
    std::optional<std::string> desktopEntry;
    std::vector<std::string> hintNames;
    std::int32_t expireTimeout = 0;
    // The id the server answered with; nothing until it answers, or when it answered an error.
    std::optional<std::uint32_t> answeredId;
    std::string errorName; // the error the server answered, if it did
};

// Records every Notify call on the bus and the answer to it, from the moment it is made.
class NotificationMonitor {
public:
    explicit NotificationMonitor(const std::string& address);

    // Every call recorded so far, in the order the bus carried them, after reading what the bus
    // has sent the monitor meanwhile. Waits up to `within` for every call to have an answer.
    const std::vector<SentNotification>& calls(Seconds within = std::chrono::seconds(5));

    // Reads what the bus sends for `quiet` after the last message, so that a call made before
    // this returns has been recorded: the bus passes it on to the monitor as it routes it.
    void settle(Seconds quiet = std::chrono::milliseconds(200));

private:
    // Reads every message that arrives before `deadline`; false once nothing more came.
    bool readUntil(std::chrono::steady_clock::time_point deadline);
    void record(sd_bus_message* message);
    bool everyCallAnswered() const;

    BusConnection connection_;
    std::vector<SentNotification> calls_;
    // Of each call, who sent it and its serial number, by which the answer names it.
    std::vector<std::pair<std::string, std::uint64_t>> callOrigins_;
};

} // namespace testsupport
