#pragma once

// shotnote-notify beside a desktop's own notification server, read back from what that server
// shows on the screen: Plasma's (its notifications applet on a private Xvfb and session bus) or
// GNOME Shell's (a private headless GNOME Shell with Xwayland and its notification service).
// The server finds shotnote's desktop entry and icon in a tree that `cmake --install` wrote, as
// in a user's session; what it shows is read through the accessibility bus, as a screen reader
// reads it, and every Notify call is recorded on the bus. The clipboard is seeded and read
// with xclip, on the Xvfb or on GNOME Shell's Xwayland.
#include "accessibility_bus.h"
#include "fixtures.h"
#include "notify_session.h"
#include "session_bus.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// Where the session's notifications are shown: one file-local class for each desktop.
class NotificationDesktop;

class DesktopNotifySession : public NotifySession {
public:
    enum class Desktop { plasma, gnomeShell };

    explicit DesktopNotifySession(Desktop desktop);
    ~DesktopNotifySession() override;

    RunResult runNotify(const std::vector<std::string>& arguments,
                        MeetsALimit limit = MeetsALimit::No) override;
    // Its runs are in English: the build's program, which finds no catalogues beside it, and
    // the desktop's own language; the tests in other languages run with dunst.
    void useLanguage(const UserLanguage& language) override;
    std::string notifyProgramName() const override;
    std::string programPath(const std::string& path) const override { return path; }
    void seedClipboard(const std::string& text) const override;
    ClipboardRead readClipboard() const override;
    std::string lineEnd() const override { return "\n"; }
    std::string clipboardLineEnd() const override { return "\n"; }
    std::string stalledPhoto(const std::string& folder) const override;
    // In $XDG_CONFIG_HOME/shotnote, the settings folder of the session's runs.
    std::string writeNotifySettings(const std::string& text) override;
    // The Notify calls of the last run; the last one is also waited for on the screen, alone
    // there, its summary and body as the server shows them, and its header naming shotnote
    // where the server shows one.
    std::vector<Notification> notificationsOfLastRun() override;

    // What only these desktops' tests use.

    // Every Notify call on the bus so far, once each has its answer.
    const std::vector<SentNotification>& sentNotifications();
    // The notifications on the screen now.
    std::vector<NotificationOnScreen> onScreen() const;
    // Waits until the screen shows no notification, as a user lets them go: Plasma's popups
    // expire by themselves, GNOME Shell's banner only once the user is back at the keyboard,
    // who presses a key first. False when one is still shown after `within`.
    bool waitUntilNoneShown(Seconds within);
    // The folder of the session's runs ($XDG_RUNTIME_DIR), where the program keeps its id.
    std::string runtimeFolder() const { return folder_.path("runtime"); }

private:
    fixtures::TempDir folder_;
    std::unique_ptr<NotificationDesktop> desktop_;
    std::unique_ptr<NotificationMonitor> monitor_;
    // The calls recorded before the last run.
    std::size_t callsBeforeRun_ = 0;
};

} // namespace testsupport
