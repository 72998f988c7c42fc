#pragma once

#include "fixtures.h"
#include "process.h"

#include <xcb/xcb.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// How a clipboard manager shows that it has started watching the clipboard.
enum class ManagerReadiness {
    // It owns the CLIPBOARD_MANAGER selection, as the settings daemons of Xfce, MATE and
    // Cinnamon and the Xfce panel's clipboard manager do.
    OwnsClipboardManager,
    // It owns nothing and only fetches every newly copied text into its history: it has
    // started once it fetches a probe text that a copier offers for one paste.
    FetchesCopiedText,
};

// One clipboard manager program as a desktop runs it.
struct ManagerProgram {
    std::vector<std::string> command;
    ManagerReadiness readiness;
};

// What Debian 12 ships, found by trial on a bare X server:
// - xfsettingsd (xfce4-settings) reads its settings through xfconfd, which the session bus
//   starts on demand, so it ends at once without a bus; without --disable-wm-check it first
//   waits for a window manager, and --sm-client-disable spares it the missing session manager;
// - xfce4-clipman and csd-clipboard (cinnamon-settings-daemon) run as they are;
// - diodon starts zeitgeist-daemon over the bus and takes about a second to start watching.
extern const ManagerProgram xfceSettingsDaemon;
extern const ManagerProgram xfceClipman;
extern const ManagerProgram cinnamonClipboardDaemon;
extern const ManagerProgram diodonWatcher;

// A clipboard manager on one X server, on a private D-Bus session bus (dbus-run-session) and
// under a private home, runtime and configuration folder, so that nothing of the user's is read
// or written. Construction returns once the manager is ready; it throws std::runtime_error, with
// the reason, when it cannot be started or never gets ready. Leaving scope ends the manager and
// everything it started over the bus, each found by its private home.
class DesktopClipboardManager {
public:
    DesktopClipboardManager(const std::string& display, const ManagerProgram& program);
    ~DesktopClipboardManager();
    DesktopClipboardManager(const DesktopClipboardManager&) = delete;
    DesktopClipboardManager& operator=(const DesktopClipboardManager&) = delete;

    // The window through which the manager owns CLIPBOARD_MANAGER, or XCB_WINDOW_NONE for a
    // watcher. A manager that saved a text owns the CLIPBOARD through the same window.
    xcb_window_t managerWindow() const { return managerWindow_; }

    bool running() { return manager_->running(); }

private:
    void waitUntilReady(const std::string& display, ManagerReadiness readiness);
    void waitUntilWatching(const std::string& display);
    void endWhatItStarted();

    // Declared first, so that it is removed only after the manager has ended.
    fixtures::TempDir home_;
    std::string name_;
    std::unique_ptr<ChildProcess> manager_;
    xcb_window_t managerWindow_ = XCB_WINDOW_NONE;
};

} // namespace testsupport
