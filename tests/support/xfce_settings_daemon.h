#pragma once

#include "fixtures.h"
#include "process.h"

#include <xcb/xcb.h>

#include <memory>
#include <string>

namespace testsupport {

// Xfce's settings daemon, xfsettingsd (Debian's xfce4-settings), on one X server: the
// clipboard manager that an Xfce desktop runs. It owns CLIPBOARD_MANAGER and saves the
// clipboard on SAVE_TARGETS the way the classic GNOME, MATE and Cinnamon settings daemons do:
// it fetches the targets through one MULTIPLE request and then owns the CLIPBOARD itself.
//
// What it needs on a bare X server, found by trial:
// - a D-Bus session bus, since it reads its settings through xfconfd (which the bus starts on
//   demand); without one it ends at once with "Failed to connect to the dbus session bus".
//   dbus-run-session provides a private bus that ends with the daemon;
// - --disable-wm-check, or it first waits for a window manager, which the test server lacks,
//   before it starts its managers (some 300 ms later here);
// - --sm-client-disable, as there is no session manager to register with;
// - a home and runtime folder of its own, so that xfconfd saves nothing in the user's;
// - NO_AT_BRIDGE=1, so that GTK starts no accessibility bus beside it.
// Construction returns once it owns CLIPBOARD_MANAGER; it throws std::runtime_error, with
// the reason, when it cannot be started or never takes the selection.
class XfceSettingsDaemon {
public:
    explicit XfceSettingsDaemon(const std::string& display);
    XfceSettingsDaemon(const XfceSettingsDaemon&) = delete;
    XfceSettingsDaemon& operator=(const XfceSettingsDaemon&) = delete;

    // The window through which the daemon owns CLIPBOARD_MANAGER; it owns the CLIPBOARD
    // through the same window once it has saved a text.
    xcb_window_t managerWindow() const { return managerWindow_; }

    bool running() { return daemon_->running(); }

private:
    // Declared first, so that it is removed only after the daemon has ended.
    fixtures::TempDir home_;
    std::unique_ptr<ChildProcess> daemon_;
    xcb_window_t managerWindow_ = XCB_WINDOW_NONE;
};

} // namespace testsupport
