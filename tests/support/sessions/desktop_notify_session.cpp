#include "desktop_notify_session.h"

#include "gnome_compositor.h"
#include "markup_text.h"
#include "plasma_server.h"
#include "stalled_photo_fifo.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <sstream>
#include <stdexcept>

namespace testsupport {

// The desktop of the session: its X server, its session bus, and its notification server with
// what it shows.
class NotificationDesktop {
public:
    virtual ~NotificationDesktop() = default;
    // The display and the bus of the session, as its programs get them.
    virtual EnvironmentChanges programEnvironment() const = 0;
    // DISPLAY, and XAUTHORITY where the X server asks for it, for xclip.
    virtual EnvironmentChanges xEnvironment() const = 0;
    virtual std::string busAddress() const = 0;
    virtual std::vector<NotificationOnScreen> onScreen() const = 0;
    // `text` as the server shows it, from the text that went over the bus: as markup, or as
    // plain text.
    virtual std::string shownForm(const std::string& text, bool markup) const = 0;
    // The header shown beside each of shotnote's notifications.
    virtual std::vector<std::string> header() const = 0;
    // What the user does before the notifications on the screen may go.
    virtual void returnToTheKeyboard() {}
};

namespace {

// How long a notification may take to appear on a loaded machine.
constexpr auto showLimit = std::chrono::seconds(10);

// Where the installed tree's desktop entry, icons and programs are found, as in a session
// whose system has shotnote installed.
EnvironmentChanges installedDesktop() {
    const std::string tree = SHOTNOTE_INSTALLED_TREE;
    return {"XDG_DATA_DIRS=" + tree + "/share:/usr/local/share:/usr/share",
            "PATH=" + tree + "/bin:/usr/local/bin:/usr/bin:/bin"};
}

std::string valueOf(const EnvironmentChanges& environment, const std::string& name) {
    const std::string prefix = name + "=";
    for (const std::string& change : environment) {
        if (change.compare(0, prefix.size(), prefix) == 0) {
            return change.substr(prefix.size());
        }
    }
    throw std::runtime_error("the desktop's environment names no " + name);
}

// Plasma's notifications applet on a private Xvfb and session bus. Its popups show the
// program that speaks in their header; Qt's accessible text writes each line end of a body as
// U+2028 and ends it with a blank.
class PlasmaDesktop : public NotificationDesktop {
public:
    explicit PlasmaDesktop(const fixtures::TempDir& folder)
        : bus_(folder.root()),
          accessibility_(bus_.address(), makeFolder(folder, "a11y"), xServer_.display()),
          server_(xServer_.display(), bus_.address(), folder.root(), installedDesktop()) {}

    EnvironmentChanges programEnvironment() const override {
        return {xServer_.displayVariable(), "DBUS_SESSION_BUS_ADDRESS=" + bus_.address(),
                "WAYLAND_DISPLAY"};
    }
    EnvironmentChanges xEnvironment() const override { return {xServer_.displayVariable()}; }
    std::string busAddress() const override { return bus_.address(); }

    std::vector<NotificationOnScreen> onScreen() const override {
        std::vector<NotificationOnScreen> shown =
            accessibility_.notificationsShownBy(server_.pid());
        for (NotificationOnScreen& notification : shown) {
            for (std::string& text : notification.texts) {
                for (std::size_t at = text.find("\u2028"); at != std::string::npos;
                     at = text.find("\u2028", at)) {
                    text.replace(at, 3, "\n");
                }
                text.erase(text.find_last_not_of(' ') + 1);
            }
        }
        return shown;
    }
    std::string shownForm(const std::string& text, bool markup) const override {
        return markup ? markupText(text) : text;
    }
    std::vector<std::string> header() const override { return {"shotnote"}; }

private:
    static std::string makeFolder(const fixtures::TempDir& folder, const std::string& name) {
        if (::mkdir(folder.path(name).c_str(), 0700) != 0) {
            throw std::runtime_error("cannot make " + folder.path(name));
        }
        return folder.path(name);
    }

    XvfbServer xServer_;
    PrivateSessionBus bus_;
    AccessibilityBus accessibility_;
    PlasmaNotificationServer server_;
};

// A private headless GNOME Shell with Xwayland and its notification service. Its banner shows
// the summary and the body each on one line, the body's lines joined by blanks, and names no
// program; it stays up while the user is away, as the shell takes a seat whose keyboard has
// not been used for a second.
class GnomeShellDesktop : public NotificationDesktop {
public:
    GnomeShellDesktop()
        : shell_(GnomeCompositor::Kind::gnomeShell,
                 GnomeCompositor::Notifications{installedDesktop()}),
          keyboard_(shell_.clientEnvironment()) {}

    // The program keeps the session's own runtime folder, so the compositor's socket is named
    // by its whole path.
    EnvironmentChanges programEnvironment() const override {
        const EnvironmentChanges shell = shell_.xwaylandEnvironment();
        return {"DISPLAY=" + valueOf(shell, "DISPLAY"),
                "XAUTHORITY=" + valueOf(shell, "XAUTHORITY"),
                "WAYLAND_DISPLAY=" + valueOf(shell, "XDG_RUNTIME_DIR") + "/" +
                    valueOf(shell, "WAYLAND_DISPLAY"),
                "DBUS_SESSION_BUS_ADDRESS=" + valueOf(shell, "DBUS_SESSION_BUS_ADDRESS")};
    }
    EnvironmentChanges xEnvironment() const override {
        const EnvironmentChanges shell = shell_.xwaylandEnvironment();
        return {"DISPLAY=" + valueOf(shell, "DISPLAY"),
                "XAUTHORITY=" + valueOf(shell, "XAUTHORITY")};
    }
    std::string busAddress() const override {
        return valueOf(shell_.clientEnvironment(), "DBUS_SESSION_BUS_ADDRESS");
    }

    std::vector<NotificationOnScreen> onScreen() const override {
        return shell_.accessibilityBus().notificationsShownBy(shell_.shellProcess());
    }
    std::string shownForm(const std::string& text, bool markup) const override {
        std::string shown = markup ? markupText(text) : text;
        for (char& character : shown) {
            character = character == '\n' ? ' ' : character;
        }
        return shown;
    }
    std::vector<std::string> header() const override { return {}; }
    void returnToTheKeyboard() override { keyboard_.pressShift(); }

private:
    GnomeCompositor shell_;
    RemoteDesktopKeyboard keyboard_;
};

std::string describe(const std::vector<NotificationOnScreen>& shown) {
    std::ostringstream text;
    text << shown.size() << " on the screen";
    for (const NotificationOnScreen& notification : shown) {
        text << "; header {";
        for (const std::string& label : notification.header) {
            text << " \"" << label << "\"";
        }
        text << " }, texts {";
        for (const std::string& shownText : notification.texts) {
            text << " \"" << shownText << "\"";
        }
        text << " }";
    }
    return text.str();
}

} // namespace

DesktopNotifySession::DesktopNotifySession(Desktop desktop) {
    for (const char* name : {"runtime", "config", "home"}) {
        if (::mkdir(folder_.path(name).c_str(), 0700) != 0) {
            throw std::runtime_error("cannot make " + folder_.path(name));
        }
    }
    if (desktop == Desktop::plasma) {
        desktop_ = std::make_unique<PlasmaDesktop>(folder_);
    } else {
        desktop_ = std::make_unique<GnomeShellDesktop>();
    }
    monitor_ = std::make_unique<NotificationMonitor>(desktop_->busAddress());
}

DesktopNotifySession::~DesktopNotifySession() = default;

RunResult DesktopNotifySession::runNotify(const std::vector<std::string>& arguments,
                                          MeetsALimit limit) {
    callsBeforeRun_ = monitor_->calls(std::chrono::seconds(0)).size();
    std::vector<std::string> argv{limit == MeetsALimit::Yes ? SHOTNOTE_NOTIFY_SHORT_LIMITS_BINARY
                                                            : SHOTNOTE_NOTIFY_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    RunOptions options;
    // Nothing of the user's desktop: a home and folders of its own.
    options.environment = desktop_->programEnvironment();
    options.environment.insert(options.environment.end(),
                               {"XDG_RUNTIME_DIR=" + runtimeFolder(),
                                "XDG_CONFIG_HOME=" + folder_.path("config"),
                                "HOME=" + folder_.path("home")});
    options.timeout = std::chrono::seconds(30);
    return runProcess(argv, options);
}

void DesktopNotifySession::useLanguage(const UserLanguage& language) {
    if (language.locale != UserLanguage().locale || !language.languages.empty()) {
        throw std::logic_error("the desktops' own servers are tested in English only");
    }
}

std::string DesktopNotifySession::notifyProgramName() const {
    return SHOTNOTE_NOTIFY_BINARY;
}

void DesktopNotifySession::seedClipboard(const std::string& text) const {
    testsupport::seedClipboardAs(desktop_->xEnvironment(), text);
}

ClipboardRead DesktopNotifySession::readClipboard() const {
    return testsupport::readClipboardAs(desktop_->xEnvironment());
}

std::string DesktopNotifySession::stalledPhoto(const std::string& folder) const {
    return makeStalledPhotoFifo(folder);
}

std::string DesktopNotifySession::writeNotifySettings(const std::string& text) {
    const std::string folder = folder_.path("config/shotnote");
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw std::runtime_error("cannot make " + folder);
    }
    const std::string path = folder + "/notify.conf";
    fixtures::writeFileBytes(path, text);
    return path;
}

const std::vector<SentNotification>& DesktopNotifySession::sentNotifications() {
    return monitor_->calls();
}

std::vector<NotificationOnScreen> DesktopNotifySession::onScreen() const {
    return desktop_->onScreen();
}

bool DesktopNotifySession::waitUntilNoneShown(Seconds within) {
    desktop_->returnToTheKeyboard();
    return waitUntil([&] { return desktop_->onScreen().empty(); }, within);
}

std::vector<Notification> DesktopNotifySession::notificationsOfLastRun() {
    // The run has had its answers by the time it ended; the bus passes the calls on to the
    // monitor as it routes them.
    monitor_->settle();
    const std::vector<SentNotification>& calls = monitor_->calls();
    std::vector<Notification> sent;
    for (std::size_t i = callsBeforeRun_; i < calls.size(); ++i) {
        // The body in the form that the server reads; the summary is plain text.
        sent.push_back(
            {calls[i].summary, markupText(calls[i].body), calls[i].icon == "dialog-error"});
    }
    callsBeforeRun_ = calls.size();
    if (sent.empty()) {
        return sent;
    }

    // The last one, alone on the screen as the server shows it.
    const SentNotification& last = calls.back();
    EXPECT_EQ(last.appName, "shotnote");
    // Plasma refuses a notification that repeats the one it showed less than a second before:
    // that one is still on the screen.
    if (!last.answeredId &&
        last.errorName != "org.freedesktop.Notifications.Error.ExcessNotificationGeneration") {
        ADD_FAILURE() << "the server did not answer the notification: " << last.errorName;
        return sent;
    }
    const std::vector<std::string> expected = {desktop_->shownForm(last.summary, false),
                                               desktop_->shownForm(last.body, true)};
    std::vector<NotificationOnScreen> shown;
    const bool alone = waitUntil(
        [&] {
            shown = desktop_->onScreen();
            return shown.size() == 1 && shown.front().texts == expected;
        },
        showLimit);
    if (!alone) {
        ADD_FAILURE() << "expected the summary \"" << expected[0] << "\" and the body \""
                      << expected[1] << "\" alone on the screen, saw " << describe(shown);
        return sent;
    }
    EXPECT_EQ(shown.front().header, desktop_->header())
        << "the header that names who speaks, beside " << describe(shown);
    return sent;
}

std::unique_ptr<NotifySession> startPlasmaNotifySession() {
    return std::make_unique<DesktopNotifySession>(DesktopNotifySession::Desktop::plasma);
}

std::unique_ptr<NotifySession> startGnomeShellNotifySession() {
    return std::make_unique<DesktopNotifySession>(DesktopNotifySession::Desktop::gnomeShell);
}

} // namespace testsupport
