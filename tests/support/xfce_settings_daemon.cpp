#include "xfce_settings_daemon.h"

#include "x_clipboard.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace testsupport {
namespace {

// The daemon takes the selection some 50 ms after it starts on an idle machine; a loaded one
// running tests side by side needs far more, and a daemon that fails ends long before this.
constexpr auto startLimit = std::chrono::seconds(30);

} // namespace

XfceSettingsDaemon::XfceSettingsDaemon(const std::string& display) {
    const std::string runtimeFolder = home_.path("run");
    if (::mkdir(runtimeFolder.c_str(), 0700) != 0) {
        throw std::runtime_error("cannot make the runtime folder " + runtimeFolder + ": " +
                                 std::strerror(errno));
    }
    SpawnOptions options;
    // D-Bus and GTK warn about what a bare X server lacks (file limits, power management,
    // the window manager's desktops); none of it concerns the clipboard.
    options.inheritError = false;
    options.environment = {"DISPLAY=" + display,
                           "GDK_BACKEND=x11",
                           "HOME=" + home_.root(),
                           "XDG_CONFIG_HOME=" + home_.path(".config"),
                           "XDG_CACHE_HOME=" + home_.path(".cache"),
                           "XDG_DATA_HOME=" + home_.path(".local/share"),
                           "XDG_RUNTIME_DIR=" + runtimeFolder,
                           "NO_AT_BRIDGE=1",
                           "WAYLAND_DISPLAY",
                           "DBUS_SESSION_BUS_ADDRESS",
                           "SESSION_MANAGER"};
    // dbus-run-session, the daemon and the bus's own children share the process group that
    // ChildProcess ends as a whole.
    daemon_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-run-session", "--", "xfsettingsd", "--disable-wm-check",
                                 "--sm-client-disable"},
        options);

    const bool managing = waitUntil(
        [&] {
            managerWindow_ = selectionOwner(display, "CLIPBOARD_MANAGER");
            return managerWindow_ != XCB_WINDOW_NONE || !daemon_->running();
        },
        startLimit);
    if (!daemon_->running()) {
        throw std::runtime_error("xfsettingsd under dbus-run-session exited before it took "
                                 "CLIPBOARD_MANAGER (are xfce4-settings and dbus-daemon "
                                 "installed?)");
    }
    if (!managing) {
        throw std::runtime_error("xfsettingsd did not take CLIPBOARD_MANAGER within the limit");
    }
}

} // namespace testsupport
