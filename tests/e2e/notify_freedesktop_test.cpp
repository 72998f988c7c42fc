// What shotnote-notify does on freedesktop desktops alone, against the real dunst daemon (or no
// server at all) on a private session bus and X server: the body in the form that the server
// reads, one notification replacing the previous one while it is shown, the
// run without a server or a bus, the bound on the whole run, and a file name that is no UTF-8.
// The cases that Windows shares are in notify_every_platform_test.cpp.
#include "fixtures.h"
#include "freedesktop_notify_session.h"
#include "short_limits_copies.h"
#include "test_photos.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace testsupport;

const std::string canonLine = "Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1";
const std::string nikonLine = "NIKON D850 | ISO 400 | 1/250 s | 50.0 mm | F8";
const std::string markupLine = std::string(markupModel) + " | ISO 100 | 1/160 s | 135.0 mm | F7.1";
const std::string escapedMarkupLine =
    "O'Brien &lt;Pro&gt; &amp; \"Co\" \\ 1 | ISO 100 | 1/160 s | 135.0 mm | F7.1";
const std::string seedText = "seeded";

// A photo of `kind` in the session's folder.
std::string photo(const FreedesktopNotifySession& session, Photo kind, const std::string& name) {
    const std::string path = session.folder().path(name);
    makePhoto(kind, path);
    return path;
}

// A time as the program writes it, in seconds with one decimal, as a regular expression.
std::string secondsPattern(std::chrono::milliseconds time) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(time.count()) / 1000);
    return std::regex_replace(seconds, std::regex("\\."), "\\.") + " s";
}

// A notification server on the session's bus that answers GetCapabilities and never Notify,
// once it has taken its name; null, with the test failed, when it does not.
std::unique_ptr<ChildProcess> startSilentServer(const FreedesktopNotifySession& session) {
    SpawnOptions options;
    options.readableOutput = true;
    options.environment = {"DBUS_SESSION_BUS_ADDRESS=" + session.busAddress()};
    // Debian's own Python, which has GObject's bindings (python3-gi).
    auto server = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", SILENT_NOTIFICATION_SERVER}, options);
    if (server->readLine(std::chrono::seconds(30)) != "ready") {
        ADD_FAILURE() << "the silent notification server did not take its name";
        return nullptr;
    }
    return server;
}

// The body goes over the bus escaped for a server that says it reads markup, and as it is to
// one that does not (dunst offers the capability "body-markup" unless told "markup = no"); the
// screen shows the text as it is either way. Each body is written out as the bus must carry it.
TEST(NotifyFreedesktop, SendsTheBodyInTheFormTheServerReads) {
    struct BodyCase {
        const char* name;
        Photo photo;
        std::string fileName;
        std::vector<std::string> options;
        // The clipboard and the error line after the run, none for a copy; "{folder}" stands
        // for the photos' folder, which holds no character of markup.
        std::string clipboard;
        std::string errorLine;
        std::string summary;
        std::string shown;
        std::string sentToMarkup;
    };
    const std::string noExif =
        "Exported and web copies often lose it: choose the camera's original file.\n{folder}/";
    const BodyCase bodies[] = {
        // &, <, >, both quotes and a backslash in the camera's model.
        {"line",
         Photo::MarkupModel,
         "markup.jpg",
         {},
         markupLine,
         "",
         "Copied: markup.jpg",
         markupLine,
         escapedMarkupLine},
        // An entity and a tag in a file name, in the error's path.
        {"path",
         Photo::JpegWithoutExif,
         "<b>a&amp;b<br> 'x' \"y\".jpg",
         {},
         seedText,
         "Error '{folder}/<b>a&amp;b<br> 'x' \"y\".jpg: No Exif data found in the file'\n",
         // The summary is plain text, to every server.
         "No Exif data: <b>a&amp;b<br> 'x' \"y\".jpg",
         noExif + "<b>a&amp;b<br> 'x' \"y\".jpg: No Exif data found in the file",
         noExif + "&lt;b&gt;a&amp;amp;b&lt;br&gt; 'x' \"y\".jpg: No Exif data found in the file"},
        // Letters of two and three bytes in UTF-8 beside markup's characters.
        {"UTF-8",
         Photo::Canon,
         "canon.jpg",
         {"-pre", "\xC2\xA9 <", "-post", "> \xE2\x9C\x93", "-sep", "& \xE2\x86\x92", "-pat", "MI"},
         "\xC2\xA9 <Canon EOS 40D & \xE2\x86\x92 ISO 100> \xE2\x9C\x93",
         "",
         "Copied: canon.jpg",
         "\xC2\xA9 <Canon EOS 40D & \xE2\x86\x92 ISO 100> \xE2\x9C\x93",
         "\xC2\xA9 &lt;Canon EOS 40D &amp; \xE2\x86\x92 ISO 100&gt; \xE2\x9C\x93"},
    };
    struct MarkupCase {
        DunstMarkup markup;
        const char* name;
        bool readsMarkup;
    };
    const MarkupCase servers[] = {{DunstMarkup::Full, "full", true},
                                  {DunstMarkup::Strip, "strip", true},
                                  {DunstMarkup::No, "no", false}};
    FreedesktopNotifySession session(std::nullopt);
    const auto withFolder = [&session](const std::string& text) {
        const std::string placeholder = "{folder}";
        const std::size_t at = text.find(placeholder);
        return at == std::string::npos
                   ? text
                   : std::string(text).replace(at, placeholder.size(), session.folder().root());
    };
    for (const MarkupCase& server : servers) {
        session.startDunst(server.markup);
        for (const BodyCase& body : bodies) {
            SCOPED_TRACE(std::string("markup = ") + server.name + ", the " + body.name);
            std::vector<std::string> arguments = body.options;
            arguments.push_back(photo(session, body.photo, body.fileName));
            session.seedClipboard(seedText);
            const RunResult run = session.runNotify(arguments);
            const bool copies = body.errorLine.empty();
            EXPECT_TRUE(run.exited && run.exitStatus == (copies ? 0 : 255) && run.err.empty())
                << run;
            EXPECT_EQ(run.out, withFolder(body.errorLine));
            EXPECT_EQ(session.readClipboard(), (ClipboardRead{0, body.clipboard}));
            EXPECT_EQ(session.notificationsOfLastRun(),
                      (std::vector<Notification>{{body.summary, withFolder(body.shown), !copies}}));
            EXPECT_EQ(session.sentNotifications().back().body,
                      withFolder(server.readsMarkup ? body.sentToMarkup : body.shown));
        }
        session.stopDunst();
    }
}

// Each notification replaces the previous one while that one is still shown, by the id that
// the server gave it, kept in the runtime folder with the process that follows it on the
// screen. Once it is gone (here closed, as its user closes it), that process forgets the id and
// ends, and the next run shows a notification of its own; a damaged id, or no runtime folder,
// only means that nothing is replaced.
TEST(NotifyFreedesktop, ReplacesTheLastNotificationWhileItIsShown) {
    FreedesktopNotifySession session;
    const std::string idFile = session.runtimeFolder() + "/shotnote-notification-id";
    const std::string canon = photo(session, Photo::Canon, "canon.jpg");
    const std::string nikon = photo(session, Photo::Nikon, "nikon.jpg");
    const std::string noExif = photo(session, Photo::JpegWithoutExif, "no-exif.jpg");
    // The calls once there are `count` of them: the bus passes a copy of each call and its
    // answer to the monitor on its own time, which may come after the run has had the answer.
    const auto sentCalls = [&session](std::size_t count) {
        waitUntil([&] { return session.sentNotifications().size() >= count; },
                  std::chrono::seconds(10));
        return session.sentNotifications();
    };
    // The call of the run before, the `calls`-th so far.
    std::size_t calls = 0;
    const auto lastCall = [&] { return sentCalls(calls).back(); };
    const auto storedId = [&idFile] {
        const std::string text = fixtures::readFileBytes(idFile);
        return text.substr(0, text.find(' '));
    };
    // The unique name on the bus of the run's connection that follows the notification.
    const auto follower = [&idFile] {
        const std::string text = fixtures::readFileBytes(idFile);
        return text.substr(text.find(' ') + 1, text.find('\n') - text.find(' ') - 1);
    };
    const BusClient bus(session.busAddress());

    // Three runs in a row, the last one failing: one notification on display, the last one.
    for (const std::string& path : {canon, nikon, noExif}) {
        const RunResult quick = session.runNotify({path});
        EXPECT_TRUE(quick.exited && quick.err.empty()) << quick;
    }
    calls = 3;
    const std::vector<SentNotification> three = sentCalls(calls);
    ASSERT_EQ(three.size(), 3u);
    ASSERT_TRUE(three[0].answeredId);
    const std::uint32_t first = *three[0].answeredId;
    EXPECT_EQ(three[0].replacesId, 0u);
    for (std::size_t i = 1; i < three.size(); ++i) {
        EXPECT_EQ(three[i].replacesId, first) << "run " << i + 1;
        EXPECT_EQ(three[i].answeredId, first) << "run " << i + 1;
    }
    EXPECT_EQ(storedId(), std::to_string(first));
    waitUntil([&session] { return session.dunst().displayedCount() >= 1; },
              std::chrono::seconds(5));
    EXPECT_EQ(session.dunst().displayedCount(), 1u);

    // Closed: the run that follows it forgets it and leaves the bus.
    const std::string following = follower();
    EXPECT_TRUE(bus.nameHasOwner(following)) << "no run follows the notification";
    session.dunst().closeAll();
    EXPECT_TRUE(
        waitUntil([&] { return !std::filesystem::exists(idFile); }, std::chrono::seconds(10)))
        << "the id of a closed notification is still kept";
    EXPECT_TRUE(waitUntil([&] { return !bus.nameHasOwner(following); }, std::chrono::seconds(10)))
        << "the run that followed the closed notification is still on the bus";
    const ShownNotification shown = session.dunst().history().front();
    EXPECT_EQ(shown.id, static_cast<std::int32_t>(first));
    EXPECT_EQ(shown.appName, "shotnote");
    EXPECT_EQ(shown.summary, "No Exif data: no-exif.jpg");

    // So the next run replaces nothing, and gets an id of its own.
    RunResult run = session.runNotify({nikon});
    ++calls;
    EXPECT_EQ(run.exitStatus, 0) << run;
    EXPECT_EQ(lastCall().replacesId, 0u);
    ASSERT_TRUE(lastCall().answeredId);
    EXPECT_NE(*lastCall().answeredId, first);
    EXPECT_EQ(storedId(), std::to_string(*lastCall().answeredId));
    EXPECT_EQ(session.notificationsOfLastRun(),
              (std::vector<Notification>{{"Copied: nikon.jpg", nikonLine, false}}));

    // A damaged id file is no id: nothing is replaced, and the new id is stored.
    for (const std::string damaged : {"garbage", "-3", "99999999999 1", "", "12"}) {
        SCOPED_TRACE("id file \"" + damaged + "\"");
        fixtures::writeFileBytes(idFile, damaged + "\n");
        run = session.runNotify({canon});
        ++calls;
        EXPECT_EQ(run.exitStatus, 0) << run;
        EXPECT_EQ(lastCall().replacesId, 0u);
        ASSERT_TRUE(lastCall().answeredId);
        EXPECT_EQ(storedId(), std::to_string(*lastCall().answeredId));
    }
    session.dunst().closeAll();

    // Without a runtime folder no id is kept: two runs leave two notifications.
    for (const std::string& path : {canon, nikon}) {
        run = session.runNotifyWith({path}, {"XDG_RUNTIME_DIR"});
        ++calls;
        EXPECT_EQ(run.exitStatus, 0) << run;
        EXPECT_EQ(lastCall().replacesId, 0u);
    }
    waitUntil([&session] { return session.dunst().displayedCount() >= 2; },
              std::chrono::seconds(5));
    EXPECT_EQ(session.dunst().displayedCount(), 2u);
}

// The notification goes to the server through the bus library: none of the programs that
// could send one is needed, and the real daemon shows it, named by the desktop entry whose run
// it is.
TEST(NotifyFreedesktop, ReachesTheServerWithoutAHelperProgram) {
    FreedesktopNotifySession session;
    const std::string canon = photo(session, Photo::Canon, "canon.jpg");
    // A PATH of one empty folder: no gdbus, dbus-send or notify-send to be found.
    const std::string programs = session.folder().path("programs");
    ASSERT_TRUE(std::filesystem::create_directory(programs));
    session.seedClipboard(seedText);
    const RunResult run = session.runNotifyWith({canon}, {"PATH=" + programs});
    EXPECT_TRUE(run.exited && run.exitStatus == 0 && run.out.empty() && run.err.empty()) << run;
    EXPECT_EQ(session.readClipboard(), (ClipboardRead{0, canonLine}));
    EXPECT_EQ(session.notificationsOfLastRun(),
              (std::vector<Notification>{{"Copied: canon.jpg", canonLine, false}}));
    const SentNotification sent = session.sentNotifications().back();
    EXPECT_EQ(sent.desktopEntry, "shotnote");
    EXPECT_EQ(sent.hintNames, std::vector<std::string>{"desktop-entry"});
    EXPECT_EQ(sent.expireTimeout, -1);
}

// Without a notification server on the session bus, without a session bus at all, or with a
// bus that takes the connection and answers nothing, the copy happens as it would with a
// server, with shotnote's status and output; one line on standard error says that no
// notification was shown, and why. A bus that answers nothing costs each run at most the time
// that a call to the server is given: those runs are the tests' copy, whose limit is shorter
// than the 6 s of the program that ships (shipped_limits_test.cpp).
TEST(NotifyFreedesktop, CopiesAsBeforeWithoutANotificationServer) {
    FreedesktopNotifySession session(std::nullopt);
    const std::string canon = photo(session, Photo::Canon, "canon.jpg");
    const std::string noExif = photo(session, Photo::JpegWithoutExif, "no-exif.jpg");
    struct Where {
        const char* name;
        EnvironmentChanges environment;
        bool busAnswers;
        // What the line on standard error gives as the reason, as a regular expression.
        std::string reason;
    };
    const Where places[] = {
        {"a bus without a notification server",
         {},
         true,
         "Notify: org\\.freedesktop\\.DBus\\.Error\\.ServiceUnknown: .*"},
        {"no session bus",
         {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + session.folder().path("no-bus")},
         true,
         "cannot connect to the session bus: No such file or directory"},
        // The library then looks for the bus in the runtime folder, where there is none.
        {"no bus address",
         {"DBUS_SESSION_BUS_ADDRESS"},
         true,
         "cannot connect to the session bus: No such file or directory"},
        {"neither a bus address nor a runtime folder",
         {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"},
         true,
         "cannot connect to the session bus: neither DBUS_SESSION_BUS_ADDRESS nor "
         "XDG_RUNTIME_DIR is set"},
        {"a bus that answers nothing",
         {},
         false,
         "no answer to Notify within " + secondsPattern(notificationCallLimit.inTestCopies)},
    };
    for (const Where& where : places) {
        for (const bool copies : {true, false}) {
            SCOPED_TRACE(std::string(where.name) + (copies ? ", a photo" : ", no Exif"));
            session.seedClipboard(seedText);
            const MeetsALimit limit = where.busAnswers ? MeetsALimit::No : MeetsALimit::Yes;
            if (limit == MeetsALimit::Yes) {
                session.bus().pause();
            }
            const auto started = std::chrono::steady_clock::now();
            const RunResult run =
                session.runNotifyWith({copies ? canon : noExif}, where.environment,
                                      std::chrono::seconds(30), OutputMode::Capture, limit);
            const auto elapsed = std::chrono::steady_clock::now() - started;
            session.bus().resume();
            EXPECT_TRUE(run.exited) << run;
            EXPECT_EQ(run.exitStatus, copies ? 0 : 255);
            EXPECT_EQ(run.out,
                      copies ? "" : "Error '" + noExif + ": No Exif data found in the file'\n");
            EXPECT_EQ(session.readClipboard(), (ClipboardRead{0, copies ? canonLine : seedText}));
            const std::regex oneLine(std::regex_replace(session.notifyProgram(limit),
                                                        std::regex(R"([.^$|()\[\]{}*+?\\])"),
                                                        R"(\$&)") +
                                     ": no notification shown: " + where.reason + "\n");
            EXPECT_TRUE(std::regex_match(run.err, oneLine))
                << "standard error is not one line giving the reason " << where.reason << ": "
                << run.err;
            // The copy's call limit, and a margin for starting and ending the program on a
            // loaded machine.
            EXPECT_LT(elapsed, notificationCallLimit.inTestCopies + std::chrono::seconds(3));
        }
    }
    // What went over the bus found nobody to show it.
    for (const SentNotification& sent : session.sentNotifications()) {
        EXPECT_FALSE(sent.answeredId);
        EXPECT_EQ(sent.errorName, "org.freedesktop.DBus.Error.ServiceUnknown");
    }
}

// The whole run, the copy and the notification together, ends within its limit (10 s) whatever
// the X server and the notification server do: here an X server stopped with SIGSTOP, which
// takes the connection and answers nothing, and a notification server that answers
// GetCapabilities and then never Notify. The copy fails at the X budget, the notification is
// given up at the call's limit, and the clipboard is as it was once the X server goes on. The
// run is the tests' copy, whose call limit is shorter.
TEST(NotifyFreedesktop, EndsWithinTheLimitWhateverTheServersDo) {
    FreedesktopNotifySession session(std::nullopt);
    const std::string canon = photo(session, Photo::Canon, "canon.jpg");
    const std::unique_ptr<ChildProcess> silentServer = startSilentServer(session);
    ASSERT_TRUE(silentServer);

    session.seedClipboard(seedText);
    session.xServer().pause();
    const auto started = std::chrono::steady_clock::now();
    const RunResult run = session.runNotifyWith({canon}, {}, std::chrono::seconds(60),
                                                OutputMode::Capture, MeetsALimit::Yes);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    session.xServer().resume();

    // The run's limit, and a margin for starting and ending the program on a loaded machine.
    EXPECT_LT(elapsed, std::chrono::milliseconds(10000 + 3000));
    EXPECT_TRUE(run.exited && run.exitStatus == 255) << run;
    EXPECT_EQ(run.out, "Error 'Cannot open the clipboard: the X server " +
                           session.xServer().display() + " did not answer within 2 s'\n");
    // The call gets what is left of the run's deadline, at most its own limit, which is less.
    EXPECT_TRUE(std::regex_match(
        run.err, std::regex(".*: no notification shown: no answer to Notify within " +
                            secondsPattern(notificationCallLimit.inTestCopies) + "\n")))
        << "standard error is not one line saying that Notify had no answer in time: " << run.err;
    EXPECT_EQ(session.readClipboard(), (ClipboardRead{0, seedText}));
}

// The run returns as soon as the line is on the clipboard: the notification is shown by a
// process of its own, which waits for the server's answer. Against a server that never answers
// Notify, the run has ended with its status while that process, still in the run's process
// group, waits out the call's limit (the tests' copy's); it then says on the run's standard
// error that Notify had no answer.
TEST(NotifyFreedesktop, ReturnsWithoutWaitingForTheServersAnswer) {
    FreedesktopNotifySession session(std::nullopt);
    const std::string canon = photo(session, Photo::Canon, "canon.jpg");
    const std::unique_ptr<ChildProcess> silentServer = startSilentServer(session);
    ASSERT_TRUE(silentServer);

    const RunResult run = session.runNotifyWith({canon}, {}, std::chrono::seconds(30),
                                                OutputMode::Discard, MeetsALimit::Yes);
    ASSERT_TRUE(run.exited && run.exitStatus == 0) << run;
    EXPECT_EQ(::kill(-run.processGroup, 0), 0)
        << "nothing of the run waits for the server's answer after the run";
    EXPECT_EQ(session.readClipboard(), (ClipboardRead{0, canonLine}));
    EXPECT_TRUE(
        waitUntil([&] { return ::kill(-run.processGroup, 0) != 0; }, std::chrono::seconds(20)))
        << "the process that shows the notification did not end after the call's limit";
}

// Started outside a desktop session, as from a service or a remote shell: no display, so no
// clipboard, and the notification says what is needed.
TEST(NotifyFreedesktop, SaysWhatIsNeededWithoutADisplay) {
    FreedesktopNotifySession session;
    const std::string canon = photo(session, Photo::Canon, "canon.jpg");
    session.seedClipboard(seedText);
    const RunResult run = session.runNotifyWith({canon}, {"DISPLAY"});
    EXPECT_TRUE(run.exited && run.exitStatus == 255 && run.err.empty()) << run;
    EXPECT_EQ(run.out, "Error 'Cannot open the clipboard: DISPLAY is not set'\n");
    EXPECT_EQ(session.readClipboard(), (ClipboardRead{0, seedText}));
    EXPECT_EQ(session.notificationsOfLastRun(),
              (std::vector<Notification>{
                  {"No clipboard: canon.jpg",
                   "shotnote needs the display of a desktop session.\nCannot open the clipboard: "
                   "DISPLAY is not set",
                   true}}));
}

// D-Bus carries UTF-8 only: a byte of a Latin-1 file name, which is none, shows as U+FFFD.
TEST(NotifyFreedesktop, ShowsAFileNameThatIsNoUtf8) {
    FreedesktopNotifySession session;
    const std::string latin1 = photo(session, Photo::JpegWithoutExif, "caf\xE9.jpg");
    const std::string shown = session.folder().path("caf\xEF\xBF\xBD.jpg");
    session.seedClipboard(seedText);
    const RunResult run = session.runNotify({latin1});
    EXPECT_TRUE(run.exited && run.exitStatus == 255 && run.err.empty()) << run;
    EXPECT_EQ(run.out, "Error '" + latin1 + ": No Exif data found in the file'\n");
    EXPECT_EQ(session.readClipboard(), (ClipboardRead{0, seedText}));
    EXPECT_EQ(session.notificationsOfLastRun(),
              (std::vector<Notification>{
                  {"No Exif data: caf\xEF\xBF\xBD.jpg",
                   "Exported and web copies often lose it: choose the camera's original file.\n" +
                       shown + ": No Exif data found in the file",
                   true}}));
}

} // namespace
