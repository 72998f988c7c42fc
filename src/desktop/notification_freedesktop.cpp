#include "desktop_notification.h"

#include "command_output.h"
#include "notification_id_file.h"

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
// A server that does not answer within this time shows nothing; the copy is done by then.
constexpr const char* replySeconds = "5";
// gdbus itself gets a second more to start and to give up on the reply; a gdbus that hangs
// beyond that, such as one stuck connecting to a bus that does not answer, is ended.
constexpr std::chrono::milliseconds callLimit{6000};

std::vector<std::string> callOf(const std::string& method) {
    return {"gdbus",
            "call",
            "--session",
            "--timeout",
            replySeconds,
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

bool showNotification(const Notice& notice, std::string& failure) {
    // Servers that read the body as markup say so with the capability "body-markup"; to the
    // others, markup would show through as text.
    std::string capabilities;
    if (!runForOutput(callOf("GetCapabilities"), callLimit, capabilities, failure)) {
        return false;
    }
    const bool readsMarkup = capabilities.find("'body-markup'") != std::string::npos;

    std::vector<std::string> notify = callOf("Notify");
    notify.insert(notify.end(),
                  {stringArgument(applicationName),
                   "uint32 " + std::to_string(readNotificationId()), stringArgument(notice.icon),
                   stringArgument(notice.summary),
                   stringArgument(readsMarkup ? escapeMarkup(notice.body) : notice.body), "@as []",
                   "@a{sv} {}", "int32 -1"});
    std::string reply;
    if (!runForOutput(notify, callLimit, reply, failure)) {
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
