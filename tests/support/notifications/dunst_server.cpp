#include "dunst_server.h"

#include "markup_text.h"

#include <systemd/sd-bus.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace testsupport {
namespace {

constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* objectPath = "/org/freedesktop/Notifications";
// dunst's own interface, through which dunstctl works.
constexpr const char* dunstInterface = "org.dunstproject.cmd0";

// A loaded machine running tests side by side can take seconds to start dunst.
constexpr auto startLimit = std::chrono::seconds(30);

const char* markupSetting(DunstMarkup markup) {
    switch (markup) {
    case DunstMarkup::Full:
        return "full";
    case DunstMarkup::Strip:
        return "strip";
    case DunstMarkup::No:
        return "no";
    }
    return "full";
}

void check(int result, const std::string& what) {
    if (result < 0) {
        throw std::runtime_error(what + ": " + std::strerror(-result));
    }
}

// Reads one notification of the history, an a{sv} of fields of several types.
ShownNotification readHistoryEntry(sd_bus_message* reply) {
    ShownNotification shown;
    while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
        const char* name = nullptr;
        check(sd_bus_message_read(reply, "s", &name), "cannot read dunst's history");
        const std::string field = name;
        const char* contents = nullptr;
        check(sd_bus_message_peek_type(reply, nullptr, &contents), "cannot read dunst's history");
        const bool isString = contents != nullptr && std::strcmp(contents, "s") == 0;
        if (isString && (field == "appname" || field == "summary" || field == "message")) {
            const char* value = nullptr;
            check(sd_bus_message_read(reply, "v", "s", &value), "cannot read dunst's history");
            (field == "appname"   ? shown.appName
             : field == "summary" ? shown.summary
                                  : shown.text) = value;
        } else if (field == "id" && contents != nullptr && std::strcmp(contents, "i") == 0) {
            check(sd_bus_message_read(reply, "v", "i", &shown.id), "cannot read dunst's history");
        } else {
            check(sd_bus_message_skip(reply, "v"), "cannot read dunst's history");
        }
        check(sd_bus_message_exit_container(reply), "cannot read dunst's history");
    }
    shown.text = markupText(shown.text);
    return shown;
}

} // namespace

DunstServer::DunstServer(const std::string& display, const std::string& busAddress,
                         const std::string& folder, DunstMarkup markup)
    : client_(busAddress), logPath_(folder + "/dunst.log") {
    const std::string settings = folder + "/dunstrc";
    // "%b": the displayed text is the body alone, as dunst renders it.
    fixtures::writeFileBytes(settings, std::string("[global]\n    markup = ") +
                                           markupSetting(markup) + "\n    format = \"%b\"\n");
    SpawnOptions options;
    options.errorFile = logPath_;
    options.environment = {"DISPLAY=" + display, "DBUS_SESSION_BUS_ADDRESS=" + busAddress,
                           "HOME=" + folder, "XDG_CONFIG_HOME=" + folder, "WAYLAND_DISPLAY"};
    dunst_ = std::make_unique<ChildProcess>(std::vector<std::string>{"dunst", "-conf", settings},
                                            options);
    if (!waitUntil([&] { return !dunst_->running() || client_.nameHasOwner(service); },
                   startLimit) ||
        !dunst_->running()) {
        std::ifstream log(logPath_);
        throw std::runtime_error("dunst did not take org.freedesktop.Notifications: " +
                                 std::string(std::istreambuf_iterator<char>(log), {}));
    }
}

DunstServer::~DunstServer() {
    dunst_->stop();
}

std::uint32_t DunstServer::displayedCount() const {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    std::uint32_t count = 0;
    const int got = sd_bus_get_property_trivial(client_.get(), service, objectPath, dunstInterface,
                                                "displayedLength", &error, 'u', &count);
    const std::string message = error.message != nullptr ? error.message : "";
    sd_bus_error_free(&error);
    if (got < 0) {
        throw std::runtime_error("dunst did not tell how many it displays: " + message);
    }
    return count;
}

void DunstServer::closeAll() const {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int called = sd_bus_call_method(client_.get(), service, objectPath, dunstInterface,
                                          "NotificationCloseAll", &error, nullptr, "");
    const std::string message = error.message != nullptr ? error.message : "";
    sd_bus_error_free(&error);
    if (called < 0) {
        throw std::runtime_error("dunst did not close its notifications: " + message);
    }
}

std::vector<ShownNotification> DunstServer::history() const {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int called = sd_bus_call_method(client_.get(), service, objectPath, dunstInterface,
                                          "NotificationListHistory", &error, &reply, "");
    const std::string message = error.message != nullptr ? error.message : "";
    sd_bus_error_free(&error);
    if (called < 0) {
        throw std::runtime_error("dunst did not give its history: " + message);
    }
    std::vector<ShownNotification> history;
    try {
        check(sd_bus_message_enter_container(reply, 'a', "a{sv}"), "cannot read dunst's history");
        while (sd_bus_message_enter_container(reply, 'a', "{sv}") > 0) {
            history.push_back(readHistoryEntry(reply));
            check(sd_bus_message_exit_container(reply), "cannot read dunst's history");
        }
    } catch (...) {
        sd_bus_message_unref(reply);
        throw;
    }
    sd_bus_message_unref(reply);
    return history;
}

std::string DunstServer::markupComplaints() {
    std::ifstream log(logPath_, std::ios::binary);
    log.seekg(static_cast<std::streamoff>(logRead_));
    const std::string added{std::istreambuf_iterator<char>(log), {}};
    logRead_ += added.size();
    std::istringstream lines(added);
    std::string complaints;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Unable to parse markup") != std::string::npos) {
            complaints += line + "\n";
        }
    }
    return complaints;
}

} // namespace testsupport
