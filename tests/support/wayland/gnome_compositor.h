#pragma once

#include "accessibility_bus.h"
#include "fixtures.h"
#include "process.h"
#include "session_bus.h"
#include "stalled_spawn_breaker.h"

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

namespace testsupport {

// A private GNOME compositor for one test, headless, with a virtual monitor: mutter alone, or
// GNOME Shell. Neither offers a data-control protocol, so a Wayland client sets the clipboard
// only with keyboard focus; the seat has no keyboard until a RemoteDesktopKeyboard adds one.
//
// What they need, found by trial:
// - a D-Bus session bus of their own (a private dbus-daemon), a private HOME and a mode-700
//   XDG_RUNTIME_DIR;
// - GNOME Shell also a system bus: a second private session-type bus given as
//   DBUS_SYSTEM_BUS_ADDRESS is enough;
// - a wait until the compositor answers a client, and for GNOME Shell until it owns
//   org.gnome.Shell;
// - for GNOME Shell, /tmp/.X11-unix as a booted system has it, and a StalledSpawnBreaker for
//   its ibus-daemon spawn, which can hang the shell at its start.
// mutter runs without X11 (--no-x11); GNOME Shell starts Xwayland, whose display and
// authority file are found through the lock file that the compositor writes for it.
// Construction throws std::runtime_error, with the reason, when the compositor cannot start.
class GnomeCompositor {
public:
    enum class Kind { mutter, gnomeShell };

    // What GNOME Shell needs to show notifications as in a user's session: its notification
    // server, the service org.gnome.Shell.Notifications that a session bus starts on the
    // shell's demand (here started by the compositor itself, since the private bus starts
    // nothing), the accessibility bus through which the tests read what it shows, and the
    // desktop entries and icons by which it names who sends one (XDG_DATA_DIRS and PATH, in
    // `desktop`). The warning that a session without GDM shows once, at the first start, is
    // taken as seen, and the shell starts without its Activities overview open.
    struct Notifications {
        EnvironmentChanges desktop;
    };

    explicit GnomeCompositor(Kind kind, std::optional<Notifications> notifications = {});
    ~GnomeCompositor();
    GnomeCompositor(const GnomeCompositor&) = delete;
    GnomeCompositor& operator=(const GnomeCompositor&) = delete;

    // XDG_RUNTIME_DIR, WAYLAND_DISPLAY and the session bus, with no X display.
    EnvironmentChanges clientEnvironment() const;
    // The same with DISPLAY and XAUTHORITY of Xwayland, as a GNOME session sets them.
    EnvironmentChanges xwaylandEnvironment() const;

    // Opens or closes GNOME Shell's Activities overview (org.gnome.Shell's OverviewActive).
    void setOverviewActive(bool active) const;

    // With Notifications: the shell's process and its accessibility bus, through which the
    // notifications that it shows are read.
    pid_t shellProcess() const { return compositor_->pid(); }
    const AccessibilityBus& accessibilityBus() const { return *accessibilityBus_; }

    // Stops GNOME Shell's Xwayland with SIGSTOP, as an Xwayland that hangs: its display takes
    // connections and answers nothing until resumeXwayland() lets it go on.
    void pauseXwayland();
    void resumeXwayland();

private:
    fixtures::TempDir runtimeFolder_;
    std::unique_ptr<testsupport::PrivateSessionBus> systemBus_;
    std::unique_ptr<testsupport::PrivateSessionBus> sessionBus_;
    std::unique_ptr<AccessibilityBus> accessibilityBus_;
    std::unique_ptr<ChildProcess> compositor_;
    std::unique_ptr<ChildProcess> notificationService_;
    std::unique_ptr<StalledSpawnBreaker> spawnBreaker_;
    std::string socketName_;
    std::string xDisplay_;
    std::string xAuthority_;
    pid_t pausedXwayland_ = -1;
};

// A keyboard on the compositor's seat, from a client of org.gnome.Mutter.RemoteDesktop that
// creates a session, starts it and presses Shift once (the device appears on first use). The
// client stays connected while the object lives: the compositor ends the session, and removes
// the keyboard, when its caller leaves. Throws std::runtime_error when the keyboard cannot be
// added.
class RemoteDesktopKeyboard {
public:
    explicit RemoteDesktopKeyboard(const EnvironmentChanges& compositorEnvironment);
    RemoteDesktopKeyboard(const RemoteDesktopKeyboard&) = delete;
    RemoteDesktopKeyboard& operator=(const RemoteDesktopKeyboard&) = delete;

    // Presses Shift once more, as a user at the keyboard: GNOME Shell takes the user for away
    // until then, and keeps a banner up for as long. Throws std::runtime_error when the
    // compositor does not take the key.
    void pressShift();

private:
    std::unique_ptr<ChildProcess> client_;
};

// A private Weston for one test on its headless backend: no seat at all.
class WestonServer {
public:
    WestonServer();
    ~WestonServer();
    WestonServer(const WestonServer&) = delete;
    WestonServer& operator=(const WestonServer&) = delete;

    EnvironmentChanges clientEnvironment() const;

private:
    fixtures::TempDir runtimeFolder_;
    std::unique_ptr<ChildProcess> server_;
    std::string socketName_;
};

} // namespace testsupport
