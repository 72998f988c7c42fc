#include "notify_platform.h"

#include "command_output.h"
#include "notification_id_file.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

// The server is reached through gdbus (GLib's D-Bus client, package libglib2.0-bin), which every
// desktop built on GLib has: the program then links no D-Bus library, and a desktop without
// gdbus still gets its copy, only no notification.

namespace {

constexpr const char* applicationName = "shotnote";
constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* objectPath = "/org/freedesktop/Notifications";
// Each call to the server gets at most this time, and what is left of the run's; a gdbus that
// hangs beyond it, such as one stuck connecting to a bus that does not answer, is ended. gdbus
// itself gives up on the reply a second earlier, so that it can say so.
constexpr std::chrono::milliseconds callLimit{6000};

std::chrono::milliseconds callTime(RunDeadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return std::clamp(left, std::chrono::milliseconds{0}, callLimit);
}

std::vector<std::string> callOf(const std::string& method, std::chrono::milliseconds time) {
    const auto replySeconds =
        std::max<long long>(1, std::chrono::duration_cast<std::chrono::seconds>(time).count() - 1);
    return {"gdbus",
            "call",
            "--session",
            "--timeout",
            std::to_string(replySeconds),
            "--dest",
            service,
            "--object-path",
            objectPath,
            "--method",
            std::string(service) + "." + method};
}

// A string in the text form of GLib's variants, in which gdbus reads each argument: quoted,
// with the quote, the backslash and control characters escaped.
std::string stringArgument(const std::string& text) {
    std::string argument = "'";
    for (const char character : validUtf8(text)) {
        const auto byte = static_cast<unsigned char>(character);
        if (character == '\'' || character == '\\') {
            argument += '\\';
            argument += character;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            argument += escape;
        } else {
            argument += character;
        }
    }
    return argument + "'";
}

// gdbus prints the reply to Notify as "(uint32 7,)".
bool parseNotificationId(const std::string& reply, std::uint32_t& id) {
    unsigned long value = 0;
    char close = 0;
    if (std::sscanf(reply.c_str(), "(uint32 %lu,%c", &value, &close) != 2 || close != ')' ||
        value > UINT32_MAX) {
        return false;
    }
    id = static_cast<std::uint32_t>(value);
    return true;
}

} // namespace

// shotnote-notify on Linux: the copy ends within 5 s (the Wayland compositor's budget, the X
// server's budget and wl-copy's limit, each bounded on its own), and the notification gets the
// rest, far more than the few milliseconds that it takes.
const std::chrono::milliseconds notifyRunLimit{10000};

// Every wait of the run is bounded where it happens, so nothing needs ending from outside: that
// would also leave behind a wl-copy that was still waiting, in its own session, to take the
// clipboard later.
void guardRunDeadline(RunDeadline, const std::atomic<int>&) {}

bool showNotification(const Notice& notice, RunDeadline deadline, std::string& failure) {
    // Servers that read the body as markup say so with the capability "body-markup"; to the
    // others, markup would show through as text.
    std::string capabilities;
    std::chrono::milliseconds time = callTime(deadline);
    if (!runForOutput(callOf("GetCapabilities", time), time, capabilities, failure)) {
        return false;
    }
    const bool readsMarkup = capabilities.find("'body-markup'") != std::string::npos;

    time = callTime(deadline);
    std::vector<std::string> notify = callOf("Notify", time);
    notify.insert(notify.end(),
                  {stringArgument(applicationName),
                   "uint32 " + std::to_string(readNotificationId()), stringArgument(notice.icon),
                   stringArgument(notice.summary),
                   stringArgument(readsMarkup ? escapeMarkup(notice.body) : notice.body), "@as []",
                   "@a{sv} {}", "int32 -1"});
    std::string reply;
    if (!runForOutput(notify, time, reply, failure)) {
        return false;
    }
    std::uint32_t id = 0;
    if (!parseNotificationId(reply, id)) {
        failure = "the notification server answered " + reply;
        return false;
    }
    storeNotificationId(id);
    return true;
}
