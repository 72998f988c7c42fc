#pragma once

// One platform's session as the tests of shotnote-notify see it: how the program starts there,
// programs independent of it that seed the clipboard and read it back, and the notifications
// that the platform's real notification server received and shows. One file per platform
// implements it: freedesktop_notify_session.cpp (dunst on a private session bus and X server),
// desktop_notify_session.cpp (Plasma's and GNOME Shell's own servers), wayland_notify_session.cpp
// (dunst with the clipboard of a Wayland compositor), windows_session.cpp (the balloon of Wine's
// notification area) and macos_layer_session.cpp (the macOS layers built for Linux, whose
// osascript is a stand-in that records the notification).
#include "process.h"
#include "short_limits_copies.h"
#include "x_clipboard.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

// A notification as the user sees it.
struct Notification {
    std::string summary;
    std::string body;
    // Shown with the error icon (dialog-error, the balloon's error icon) rather than the
    // icon of a copy (edit-copy, the balloon's information icon); on macOS, with the alert
    // sound rather than none.
    bool error = false;

    bool operator==(const Notification& other) const {
        return summary == other.summary && body == other.body && error == other.error;
    }
};
inline std::ostream& operator<<(std::ostream& stream, const Notification& notification) {
    return stream << "{summary \"" << notification.summary << "\", body \"" << notification.body
                  << "\", " << (notification.error ? "error icon" : "copy icon") << "}";
}

// The language that a user of the platform has chosen, as the desktop gives it to the programs
// it starts: a locale of the system, such as de_DE.UTF-8 (the locale of a freedesktop session,
// LANG; on Windows, the one Wine takes the interface language from), and on a freedesktop
// desktop perhaps a list of languages before it (LANGUAGE, such as "sv:de").
struct UserLanguage {
    std::string locale = "C.UTF-8";
    std::string languages;
};
inline std::ostream& operator<<(std::ostream& stream, const UserLanguage& language) {
    stream << language.locale;
    return language.languages.empty() ? stream : stream << ", LANGUAGE=" << language.languages;
}

// Where the tests find the locales they run programs in (tests/support/make_test_locales.sh),
// for LOCPATH: the system's own locales stay as they are, and C.UTF-8 is among them.
std::string testLocalesPath();

class NotifySession {
public:
    virtual ~NotifySession() = default;

    // Runs the platform's shotnote-notify with `arguments` and waits until it ends: the program
    // that ships, or for a run that meets a limit the tests' copy of it (short_limits_copies.h).
    virtual RunResult runNotify(const std::vector<std::string>& arguments,
                                MeetsALimit limit = MeetsALimit::No) = 0;
    // The language of the user of the runs from here on; C.UTF-8, English, until then.
    virtual void useLanguage(const UserLanguage& language) = 0;
    // The program as it names itself in its usage text.
    virtual std::string notifyProgramName() const = 0;
    // A path of this machine's file system as the program names it there.
    virtual std::string programPath(const std::string& path) const = 0;
    // Puts `text` on the clipboard through another program; returns once it reads back.
    virtual void seedClipboard(const std::string& text) const = 0;
    // The clipboard's text, in UTF-8, as another program pastes it.
    virtual ClipboardRead readClipboard() const = 0;
    // How the program ends a line it prints: "\n", or "\r\n" from the Windows C runtime.
    virtual std::string lineEnd() const = 0;
    // What ends one line and begins the next in a text of several lines on the clipboard, as
    // the platform's programs paste it: "\n", or "\r\n" on Windows.
    virtual std::string clipboardLineEnd() const = 0;
    // A photo that the program can open but whose first read never returns, as on a file
    // system that has stopped answering, as the program names it; made in `folder` where the
    // platform keeps it as a file there.
    virtual std::string stalledPhoto(const std::string& folder) const = 0;
    // Writes the user's settings file of shotnote-notify (notify.conf) with `text`, where the
    // platform keeps it, in place of any earlier one; returns its path as the program names it.
    // The session removes it when it ends.
    virtual std::string writeNotifySettings(const std::string& text) = 0;
    // The notifications of the last run, as the notification server received them and shows
    // them. What only one platform can check of them (the bus's message against the shown
    // text, the icon taken out of the notification area) is checked here, as a failure of
    // the test.
    virtual std::vector<Notification> notificationsOfLastRun() = 0;
};

std::unique_ptr<NotifySession> startFreedesktopNotifySession();
// With shotnote-notify of the tree that `cmake --install` wrote for the tests, which finds the
// catalogues of the translations below that tree, as an installed program does.
std::unique_ptr<NotifySession> startInstalledFreedesktopNotifySession();
std::unique_ptr<NotifySession> startPlasmaNotifySession();
std::unique_ptr<NotifySession> startGnomeShellNotifySession();
std::unique_ptr<NotifySession> startWaylandNotifySession();
std::unique_ptr<NotifySession> startWindowsNotifySession();
// The macOS layers in a Linux build, with stand-ins for pbcopy and osascript.
std::unique_ptr<NotifySession> startMacOSLayerNotifySession();

} // namespace testsupport
