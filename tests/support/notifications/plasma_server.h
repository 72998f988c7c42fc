#pragma once

// Plasma's notification server as Debian's plasma-workspace ships it, on a private X server and
// session bus: the notifications applet of Plasma (org.kde.plasma.notifications), whose library
// (libnotificationmanager) serves org.freedesktop.Notifications and whose popups show each
// notification, hosted by plasmawindowed, as plasmashell hosts it in the panel of a Plasma
// session. Without a panel to place them beside, its popups open at the screen's top edge.
#include "process.h"

#include <sys/types.h>

#include <memory>
#include <string>

namespace testsupport {

class PlasmaNotificationServer {
public:
    // Starts it with its settings, caches and log in `folder`, and returns once it owns
    // org.freedesktop.Notifications; throws std::runtime_error when it does not. It joins the
    // session's accessibility bus, which must be running. `desktop` adds to its environment
    // where the session keeps the programs' desktop entries and icons (XDG_DATA_DIRS) and the
    // programs themselves (PATH), by which it names who sends a notification.
    PlasmaNotificationServer(const std::string& display, const std::string& busAddress,
                             const std::string& folder, const EnvironmentChanges& desktop);
    ~PlasmaNotificationServer();
    PlasmaNotificationServer(const PlasmaNotificationServer&) = delete;
    PlasmaNotificationServer& operator=(const PlasmaNotificationServer&) = delete;

    // The process that shows the popups, as the accessibility bus names it.
    pid_t pid() const { return server_->pid(); }

private:
    std::unique_ptr<ChildProcess> server_;
};

} // namespace testsupport
