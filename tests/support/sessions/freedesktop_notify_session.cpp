#include "freedesktop_notify_session.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <stdexcept>

namespace testsupport {
namespace {

// Whether `body`, read as markup, is text alone: no tag, and each '&' one of the entities that
// stand for the characters of markup.
bool isEscapedText(const std::string& body) {
    if (body.find_first_of("<>") != std::string::npos) {
        return false;
    }
    for (std::size_t at = body.find('&'); at != std::string::npos; at = body.find('&', at + 1)) {
        if (body.compare(at, 5, "&amp;") != 0 && body.compare(at, 4, "&lt;") != 0 &&
            body.compare(at, 4, "&gt;") != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string testLocalesPath() {
    return std::string(SHOTNOTE_TEST_LOCALES) + ":/usr/lib/locale";
}

FreedesktopNotifySession::FreedesktopNotifySession(std::optional<DunstMarkup> server)
    : FreedesktopNotifySession(server, SHOTNOTE_NOTIFY_BINARY) {}

FreedesktopNotifySession::FreedesktopNotifySession(std::optional<DunstMarkup> server,
                                                   std::string program)
    : program_(std::move(program)), bus_(folder_.root()), monitor_(bus_.address()) {
    for (const char* name : {"runtime", "config", "home"}) {
        if (::mkdir(folder_.path(name).c_str(), 0700) != 0) {
            throw std::runtime_error("cannot make " + folder_.path(name));
        }
    }
    if (server) {
        startDunst(*server);
    }
}

std::string FreedesktopNotifySession::notifyProgramName() const {
    return notifyProgram(MeetsALimit::No);
}

std::string FreedesktopNotifySession::notifyProgram(MeetsALimit limit) const {
    if (limit == MeetsALimit::No) {
        return program_;
    }
    // The copy is the build's program, which finds no catalogues: it runs in English only.
    if (program_ != SHOTNOTE_NOTIFY_BINARY) {
        throw std::logic_error("no copy with shorter limits of " + program_);
    }
    return SHOTNOTE_NOTIFY_SHORT_LIMITS_BINARY;
}

void FreedesktopNotifySession::seedClipboard(const std::string& text) const {
    testsupport::seedClipboard(xServer_.display(), text);
}

ClipboardRead FreedesktopNotifySession::readClipboard() const {
    return testsupport::readClipboard(xServer_.display());
}

void FreedesktopNotifySession::startDunst(DunstMarkup markup) {
    dunst_.reset();
    dunst_ =
        std::make_unique<DunstServer>(xServer_.display(), bus_.address(), folder_.root(), markup);
    markup_ = markup;
}

RunResult FreedesktopNotifySession::runNotifyWith(const std::vector<std::string>& arguments,
                                                  const EnvironmentChanges& changes,
                                                  Seconds timeout, OutputMode output,
                                                  MeetsALimit limit) {
    callsBeforeRun_ = monitor_.calls(std::chrono::seconds(0)).size();
    std::vector<std::string> argv{notifyProgram(limit)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    RunOptions options;
    // Nothing of the user's desktop: no Wayland session, and a home and folders of its own; the
    // language is the session's, by the locale alone (the messages category from LANG) and
    // LANGUAGE, with the tests' locales where it is another than C.UTF-8.
    const bool inC = language_.locale == UserLanguage().locale;
    options.environment = {xServer_.displayVariable(),
                           "DBUS_SESSION_BUS_ADDRESS=" + bus_.address(),
                           "XDG_RUNTIME_DIR=" + runtimeFolder(),
                           "XDG_CONFIG_HOME=" + folder_.path("config"),
                           "HOME=" + folder_.path("home"),
                           "WAYLAND_DISPLAY",
                           inC ? "LOCPATH" : "LOCPATH=" + testLocalesPath(),
                           "LANG=" + language_.locale,
                           "LC_ALL",
                           "LC_MESSAGES",
                           language_.languages.empty() ? "LANGUAGE"
                                                       : "LANGUAGE=" + language_.languages};
    options.environment.insert(options.environment.end(), changes.begin(), changes.end());
    options.timeout = timeout;
    options.output = output;
    return runProcess(argv, options);
}

std::string FreedesktopNotifySession::writeNotifySettings(const std::string& text) {
    const std::string folder = folder_.path("config/shotnote");
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw std::runtime_error("cannot make " + folder);
    }
    const std::string path = folder + "/notify.conf";
    fixtures::writeFileBytes(path, text);
    return path;
}

std::vector<Notification> FreedesktopNotifySession::notificationsOfLastRun() {
    // The run has had its answers by the time it ended; the bus passes the calls on to the
    // monitor as it routes them.
    monitor_.settle();
    const std::vector<SentNotification>& calls = monitor_.calls();
    std::vector<Notification> shown;
    for (std::size_t i = callsBeforeRun_; i < calls.size(); ++i) {
        shown.push_back({calls[i].summary, calls[i].body, calls[i].icon == "dialog-error"});
    }
    callsBeforeRun_ = calls.size();
    if (shown.empty() || !dunst_) {
        return shown;
    }

    // The last one as dunst shows it: its text after dunst has read the markup, which the bus's
    // body must be the form of, with nothing that dunst could not read.
    const SentNotification& sent = calls.back();
    EXPECT_EQ(sent.appName, "shotnote");
    if (!sent.answeredId) {
        ADD_FAILURE() << "dunst did not answer the notification: " << sent.errorName;
        return shown;
    }
    if (!waitUntil([&] { return dunst_->displayedCount() >= 1; }, std::chrono::seconds(5))) {
        ADD_FAILURE() << "dunst displays no notification";
        return shown;
    }
    EXPECT_EQ(dunst_->markupComplaints(), "") << "dunst could not read the body's markup";
    dunst_->closeAll();
    const std::vector<ShownNotification> history = dunst_->history();
    if (history.empty()) {
        ADD_FAILURE() << "dunst's history is empty";
        return shown;
    }
    const ShownNotification& newest = history.front();
    EXPECT_EQ(static_cast<std::uint32_t>(newest.id), *sent.answeredId);
    EXPECT_EQ(newest.appName, "shotnote");
    EXPECT_EQ(newest.summary, sent.summary);
    // Where the server reads no markup, the body on the bus is the displayed text itself; where
    // it does, it is text alone in markup's form, whose reading (the displayed text) the tests
    // compare with what they expect (and notify_freedesktop_test.cpp with the form itself).
    if (*markup_ == DunstMarkup::No) {
        EXPECT_EQ(sent.body, newest.text) << "the body on the bus is not the displayed text";
    } else {
        EXPECT_TRUE(isEscapedText(sent.body))
            << "the body on the bus is not text in markup's form: " << sent.body;
    }
    shown.back().body = newest.text;
    return shown;
}

std::unique_ptr<NotifySession> startFreedesktopNotifySession() {
    return std::make_unique<FreedesktopNotifySession>();
}

std::unique_ptr<NotifySession> startInstalledFreedesktopNotifySession() {
    return std::make_unique<FreedesktopNotifySession>(DunstMarkup::Full, SHOTNOTE_INSTALLED_TREE
                                                      "/bin/shotnote-notify");
}

} // namespace testsupport
