/*
 * Runs Plasma's notifications applet as a child process with a home of its own below the test's
 * folder. The constructor makes the directories, sets the child's environment, starts it and then
 * asks the bus until the notification name has an owner, so the bus must be listening beforehand.
 * The destructor stops the child.
 */
#include "plasma_server.h"

#include "session_bus.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {
namespace {

// A loaded machine running tests side by side can take seconds to start it.
constexpr auto startLimit = std::chrono::seconds(30);

} // namespace

PlasmaNotificationServer::PlasmaNotificationServer(const std::string& display,
                                                   const std::string& busAddress,
                                                   const std::string& folder,
                                                   const EnvironmentChanges& desktop) {
    // The parent comes first, as mkdir makes one level at a time. A directory that exists already
    // is a failure too, so each server needs a folder that has not held one. Mode 0700 suits
    // XDG_RUNTIME_DIR, which is meant for its user alone.
    for (const char* name : {"/plasma", "/plasma/runtime"}) {
        if (::mkdir((folder + name).c_str(), 0700) != 0) {
            throw std::runtime_error("cannot make " + folder + name);
        }
    }
    const std::string home = folder + "/plasma";
    const std::string log = home + "/plasmawindowed.log";
    SpawnOptions options;
    options.errorFile = log;
    // Qt offers its accessibility tree only where asked to; the default settings otherwise,
    // as a new user's.
    options.environment = {"DISPLAY=" + display,
                           "DBUS_SESSION_BUS_ADDRESS=" + busAddress,
                           "HOME=" + home,
                           "XDG_CONFIG_HOME=" + home + "/config",
                           "XDG_CACHE_HOME=" + home + "/cache",
                           "XDG_DATA_HOME=" + home + "/data",
                           "XDG_RUNTIME_DIR=" + home + "/runtime",
                           "QT_QPA_PLATFORM=xcb",
                           "QT_ACCESSIBILITY=1",
                           "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
                           "LANG=C.UTF-8",
                           "LC_ALL=C.UTF-8",
                           "WAYLAND_DISPLAY",
                           "XDG_CURRENT_DESKTOP",
                           "SESSION_MANAGER"};
    options.environment.insert(options.environment.end(), desktop.begin(), desktop.end());
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"plasmawindowed", "org.kde.plasma.notifications"}, options);
    const BusClient client(busAddress);
    // The wait also ends when the child exits, so that a failed start is reported at once and not
    // after 30 seconds. That makes a true result ambiguous, hence the second look at running().
    if (!waitUntil(
            [&] {
                return !server_->running() || client.nameHasOwner("org.freedesktop.Notifications");
            },
            startLimit) ||
        !server_->running()) {
        // A log of 5000 bytes is cut to start at byte 2000; one of up to 3000 is given whole.
        std::ifstream written(log);
        const std::string text{std::istreambuf_iterator<char>(written), {}};
        // Its log's end, where it says why.
        throw std::runtime_error(
            "Plasma's notifications applet did not take org.freedesktop.Notifications (is "
            "plasma-workspace installed?); its log ends:\n" +
            text.substr(text.size() > 3000 ? text.size() - 3000 : 0));
    }
}

PlasmaNotificationServer::~PlasmaNotificationServer() {
    server_->stop();
}

} // namespace testsupport
