#include "notify_session.h"
#include "platform_session.h"

#include "fixtures.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <utility>

// shotnote.exe under Wine, in a Wine prefix that the test wine_prefix makes in the build tree.
// The clipboard is seeded and read back by programs of tests/wine/helpers, each in a process of its
// own, as another Windows program would paste it.
namespace testsupport {
namespace {

// Wine without address randomization (tests/wine/wine64_fixed_layout.sh).
const std::string wineProgram = WINE_FIXED_LAYOUT;
const std::string wineServer = "/usr/lib/wine/wineserver";
const std::string windowsBuild = SHOTNOTE_WINDOWS_BUILD_DIR;

// The prefix that ctest handed the test (its resource wine_prefixes, as
// CTEST_RESOURCE_GROUP_0_WINE_PREFIXES "id:prefix_2,slots:1"), or else WINEPREFIX.
std::string winePrefix() {
    const char* handed = std::getenv("CTEST_RESOURCE_GROUP_0_WINE_PREFIXES");
    const std::string idStart = "id:";
    if (handed != nullptr && std::string(handed).rfind(idStart, 0) == 0) {
        const std::string resource = std::string(handed).substr(idStart.size());
        return std::string(SHOTNOTE_WINE_PREFIXES) + "/" + resource.substr(0, resource.find(','));
    }
    const char* given = std::getenv("WINEPREFIX");
    if (given == nullptr || *given == '\0') {
        throw std::runtime_error("set-up failed: no Wine prefix; ctest hands one out of " +
                                 std::string(SHOTNOTE_WINE_PREFIXES) + ", or set WINEPREFIX");
    }
    return given;
}

// The status of a read whose formats disagree, apart from read_clipboard.exe's own statuses.
constexpr int formatMismatch = 100;

// A Windows program started cold under Wine takes seconds; one that hangs is cut off.
constexpr auto wineRunLimit = std::chrono::seconds(60);

// Of Wine's own messages only its errors, and no display: Wine's clipboard lives in its server
// and needs none, and with a display it would also take the desktop's clipboard. A Windows
// program that Wine cannot start, or ends itself, then says why on standard error: Wine's
// loader leaves some of those ways with status 1 and nothing else. Wine's consoles write in
// the locale's character set.
//
// Wine's notification area needs a display: a session with one gets a private X server, whose
// clipboard nobody else uses, and traces of the notification area (systray) and of the balloon
// it shows (comctl32's tooltips), by which the tests read the balloon as Wine shows it.
//
// Wine takes a program's interface language from the locale it runs in (LC_ALL), as a user's
// display language in Windows's settings.
EnvironmentChanges wineEnvironment(const std::string& display = "",
                                   const std::string& locale = "C.UTF-8") {
    return {"WINEPREFIX=" + winePrefix(),
            display.empty() ? "WINEDEBUG=-all,err+all"
                            : "WINEDEBUG=-all,err+all,+systray,+tooltips",
            "WINEARCH=win64",
            "LC_ALL=" + locale,
            "LOCPATH=" + testLocalesPath(),
            display.empty() ? "DISPLAY" : "DISPLAY=" + display,
            "WAYLAND_DISPLAY"};
}

RunResult runUnderWine(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& display = "", const std::string& locale = "C.UTF-8") {
    std::vector<std::string> argv{wineProgram, program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    RunOptions options;
    options.environment = wineEnvironment(display, locale);
    options.timeout = wineRunLimit;
    return runProcess(argv, options);
}

void requireFile(const std::string& path, const std::string& remedy) {
    if (!std::filesystem::is_regular_file(path)) {
        throw std::runtime_error(path + " is missing: " + remedy);
    }
}

// read_clipboard.exe's report, one item a line ("formats: ...", "CF_TEXT: ..."); a line that
// starts with no item's name continues the text of the item before it.
std::map<std::string, std::string> parseReport(const std::string& report) {
    static const std::vector<std::string> keys{"formats", "CF_TEXT block", "CF_TEXT",
                                               "CF_UNICODETEXT block", "CF_UNICODETEXT"};
    std::map<std::string, std::string> items;
    std::string current;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        const auto key = std::find_if(keys.begin(), keys.end(), [&](const std::string& name) {
            return line.compare(0, name.size() + 2, name + ": ") == 0 || line == name + ":";
        });
        if (key != keys.end()) {
            current = *key;
            items[current] = line.size() > key->size() + 1 ? line.substr(key->size() + 2) : "";
        } else if (!current.empty()) {
            items[current] += "\n" + line;
        }
    }
    return items;
}

// Appends the code point to `text` in UTF-8.
void appendUtf8(std::string& text, char32_t point) {
    if (point < 0x80) {
        text += static_cast<char>(point);
    } else if (point < 0x800) {
        text += static_cast<char>(0xc0 | point >> 6);
        text += static_cast<char>(0x80 | (point & 0x3f));
    } else if (point < 0x10000) {
        text += static_cast<char>(0xe0 | point >> 12);
        text += static_cast<char>(0x80 | (point >> 6 & 0x3f));
        text += static_cast<char>(0x80 | (point & 0x3f));
    } else {
        text += static_cast<char>(0xf0 | point >> 18);
        text += static_cast<char>(0x80 | (point >> 12 & 0x3f));
        text += static_cast<char>(0x80 | (point >> 6 & 0x3f));
        text += static_cast<char>(0x80 | (point & 0x3f));
    }
}

// A text as Wine's traces quote it, L"..." (debugstr_w), in UTF-8: a quote and a backslash
// escaped with a backslash, line ends as \n, \r and \t, and every other character outside
// printable ASCII as \ and its UTF-16 unit in four hex digits. Wine cuts a long text, and then
// writes "..." after the closing quote: `cut` says so.
std::string unquoteTraced(const std::string& quoted, bool& cut) {
    const std::size_t close = quoted.rfind('"');
    cut = close != std::string::npos && quoted.compare(close + 1, 3, "...") == 0;
    const std::string inner = quoted.substr(0, close);
    std::string text;
    char16_t highSurrogate = 0;
    for (std::size_t at = 0; at < inner.size(); ++at) {
        if (inner[at] != '\\' || at + 1 >= inner.size()) {
            text += inner[at];
            continue;
        }
        const char escaped = inner[++at];
        if (escaped == 'n' || escaped == 'r' || escaped == 't') {
            text += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : '\t';
        } else if (std::isxdigit(static_cast<unsigned char>(escaped)) && at + 3 < inner.size()) {
            const auto unit = static_cast<char16_t>(std::stoi(inner.substr(at, 4), nullptr, 16));
            at += 3;
            if (unit >= 0xd800 && unit < 0xdc00) {
                highSurrogate = unit;
            } else if (unit >= 0xdc00 && unit < 0xe000 && highSurrogate != 0) {
                appendUtf8(text, 0x10000 + ((highSurrogate - 0xd800) << 10) + (unit - 0xdc00));
                highSurrogate = 0;
            } else {
                appendUtf8(text, unit);
            }
        } else {
            text += escaped;
        }
    }
    return text;
}

// The balloons that a run's trace shows: each with the title and the standard icon that the
// balloon's tooltip was given (1 information, 3 error), and the last text added to a tooltip
// before, which is the balloon's (the one before it is the icon's tip). The program must have
// taken its icon out of the notification area again (NIM_DELETE) before it ended.
std::vector<Notification> balloonsIn(const std::string& trace) {
    static const std::regex addedText(R"(:TOOLTIPS_AddToolT add text L"(.*)$)");
    static const std::regex title(
        R"(:TOOLTIPS_SetTitleT hwnd = \w+, title = L"(.*), icon = 0*(\d+)$)");
    std::vector<Notification> balloons;
    std::string lastText;
    bool textCut = false;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, addedText)) {
            lastText = unquoteTraced(match[1], textCut);
        } else if (std::regex_search(line, match, title)) {
            bool titleCut = false;
            const std::string titleText = unquoteTraced(match[1].str(), titleCut);
            if (textCut) {
                ADD_FAILURE() << "Wine's trace cut the balloon's text short: " << lastText;
            }
            balloons.push_back({titleText, lastText, match[2] == "3"});
        }
    }
    const bool iconAdded = trace.find("Shell_NotifyIconW") != std::string::npos;
    if (iconAdded && balloons.empty()) {
        ADD_FAILURE() << "an icon went into the notification area without a balloon";
    }
    if (iconAdded && trace.find("Shell_NotifyIconW dwMessage = 2,") == std::string::npos) {
        ADD_FAILURE() << "the icon was not taken out of the notification area (NIM_DELETE)";
    }
    return balloons;
}

// The clipboard programs and the wineserver of both kinds of session: shotnote's, and
// shotnote-notify's, which has the notification area of Wine's desktop on a display of its own.
class WindowsSession : public PlatformSession, public NotifySession {
public:
    explicit WindowsSession(bool notificationArea = false)
        : shotnote_(windowsBuild + "/shotnote.exe"),
          shotnoteCopy_(windowsBuild + "/short-limits/shotnote.exe"),
          // Under Wine every run that shows a balloon meets a limit: Wine's notification area
          // never reports the balloon's end, and the program takes its icon out at the limit.
          // So every run is one of the tests' copy, which does so sooner (src/short_limits.h);
          // tests/wine/notify_limit_test.sh runs the program that ships.
          notify_(windowsBuild + "/short-limits/shotnote-notify.exe"),
          seedProgram_(windowsBuild + "/tests/seed_clipboard.exe"),
          readProgram_(windowsBuild + "/tests/read_clipboard.exe"),
          stalledPipeProgram_(windowsBuild + "/tests/stalled_pipe.exe") {
        const std::string build = "run scripts/build-windows.sh";
        for (const std::string& program :
             notificationArea ? std::vector{notify_} : std::vector{shotnote_, shotnoteCopy_}) {
            requireFile(program, build);
        }
        requireFile(seedProgram_, build);
        requireFile(readProgram_, build);
        requireFile(stalledPipeProgram_, build);
        requireFile(winePrefix() + "/system.reg", "the test wine_prefix makes the Wine prefix");
        if (notificationArea) {
            xServer_ = std::make_unique<XvfbServer>();
            display_ = xServer_->display();
        }
        // The clipboard lives in the wineserver, which would otherwise exit between two
        // programs: it is kept alive for the session and ended with it.
        startWineServer();
        if (notificationArea) {
            // Wine's desktop process, started by the first seed, keeps the seed's standard
            // error, and traces there what its notification area does.
            seedErrorFile_ = traceFile_;
            seedClipboard("desktop ready");
            seedErrorFile_ = folder_.path("seed.err");
        }
    }

    ~WindowsSession() override {
        try {
            for (std::unique_ptr<ChildProcess>& pipe : stalledPipes_) {
                endByInput(std::move(pipe), "stalled_pipe.exe");
            }
            endSeed(std::move(seed_));
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
        endWineServer();
        // The prefix is shared with the other tests under Wine, which take it in turn.
        if (!settingsFile_.empty()) {
            std::error_code ignored;
            std::filesystem::remove(settingsFile_, ignored);
        }
    }

    RunResult runShotnote(const std::vector<std::string>& arguments,
                          MeetsALimit limit) const override {
        return runProgram(limit == MeetsALimit::Yes ? shotnoteCopy_ : shotnote_, arguments);
    }

    // The run's trace lines are kept apart from what the program itself writes to standard
    // error, for the balloon to be read from them with what Wine's desktop traced meanwhile.
    RunResult runNotify(const std::vector<std::string>& arguments, MeetsALimit) override {
        const std::uintmax_t traceBefore = std::filesystem::file_size(traceFile_);
        RunResult result = runProgram(notify_, arguments, locale_);
        std::string programSaid;
        lastTrace_ = textAfter(traceFile_, traceBefore);
        std::istringstream lines(result.err);
        static const std::regex traceLine("^([0-9a-f]{4}:)?trace:.*");
        for (std::string line; std::getline(lines, line);) {
            (std::regex_match(line, traceLine) ? lastTrace_ : programSaid) += line + "\n";
        }
        result.err = programSaid;
        return result;
    }

    // Windows has no list of languages beside the interface language.
    void useLanguage(const UserLanguage& language) override {
        if (!language.languages.empty()) {
            throw std::invalid_argument("Windows has no LANGUAGE: " + language.languages);
        }
        locale_ = language.locale;
    }

    std::string notifyProgramName() const override { return programPath(notify_); }

    std::vector<Notification> notificationsOfLastRun() override { return balloonsIn(lastTrace_); }

    // In %APPDATA%\shotnote of the prefix's user, which Wine sets from the prefix whatever
    // the environment says.
    std::string writeNotifySettings(const std::string& text) override {
        const passwd* user = ::getpwuid(::geteuid());
        if (user == nullptr) {
            throw std::runtime_error("cannot name the user of the Wine prefix");
        }
        const std::string userFolder = std::string("users/") + user->pw_name;
        const std::string appData = winePrefix() + "/drive_c/" + userFolder + "/AppData/Roaming";
        requireFile(winePrefix() + "/system.reg", "the test wine_prefix makes the Wine prefix");
        if (!std::filesystem::is_directory(appData)) {
            throw std::runtime_error(appData + " is missing: the prefix has no such user");
        }
        std::filesystem::create_directories(appData + "/shotnote");
        settingsFile_ = appData + "/shotnote/notify.conf";
        fixtures::writeFileBytes(settingsFile_, text);
        std::string path = "C:\\" + userFolder + "\\AppData\\Roaming\\shotnote\\notify.conf";
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }

    // Wine's drive Z: is the root folder.
    std::string programPath(const std::string& path) const override {
        std::string windowsPath = "Z:" + path;
        std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
        return windowsPath;
    }

    // Only as CF_UNICODETEXT, the way a Unicode program copies text. The seeding program runs
    // on until the next seed or the session's end, so that the desktop, and with it the
    // clipboard, stays whatever the programs after it do and however long they take.
    void seedClipboard(const std::string& text) const override {
        SpawnOptions options;
        options.environment = wineEnvironment(display_);
        options.readableOutput = true;
        options.writableInput = true;
        options.errorFile = seedErrorFile_;
        auto seed = std::make_unique<ChildProcess>(
            std::vector<std::string>{wineProgram, seedProgram_, text}, options);
        const std::optional<std::string> seeded = seed->readLine(wineRunLimit);
        if (seeded != "seeded") {
            seed->closeInput();
            const std::optional<int> status = seed->waitForExit(std::chrono::seconds(10));
            throw std::runtime_error("seed_clipboard.exe did not put \"" + text +
                                     "\" on the clipboard: it wrote " +
                                     (seeded ? "\"" + *seeded + "\"" : std::string("no line")) +
                                     ", then " + endText(status) + errorLogText(options.errorFile));
        }
        // The earlier seed leaves only now, with the clipboard's new text in place.
        endSeed(std::exchange(seed_, std::move(seed)));
        lastSeed_ = text;
        const ClipboardRead read = readClipboard();
        if (!(read == ClipboardRead{0, text})) {
            std::ostringstream message;
            message << "the clipboard did not hold the seeded text \"" << text
                    << "\" right after seed_clipboard.exe put it there; read back: " << read;
            throw std::runtime_error(message.str());
        }
    }

    // The program's own publication is CF_TEXT first, in its block of 257 bytes (a text field
    // and its zero byte) or, for the longer text of several lines, of the text's own size with
    // its zero byte, then CF_UNICODETEXT, both the same text. A clipboard that holds the
    // seeded text alone, as CF_UNICODETEXT, reads as that text: Wine converts it to CF_TEXT
    // in the code page, where letters beyond it become question marks. Anything else reads
    // with the status formatMismatch and read_clipboard.exe's whole report as its text.
    ClipboardRead readClipboard() const override {
        const RunResult result = runUnderWine(readProgram_, {}, display_);
        if (!result.exited || result.exitStatus != 0) {
            return {result.exited ? result.exitStatus : 128 + result.signal, result.err};
        }
        auto items = parseReport(result.out);
        const std::string formats = " " + items["formats"] + " ";
        const std::size_t block = std::max<std::size_t>(257, items["CF_TEXT"].size() + 1);
        const bool published = formats.rfind(" CF_TEXT CF_UNICODETEXT ", 0) == 0 &&
                               items["CF_TEXT block"] == std::to_string(block) + " bytes" &&
                               items["CF_TEXT"] == items["CF_UNICODETEXT"];
        const bool seeded =
            formats.rfind(" CF_UNICODETEXT ", 0) == 0 && items["CF_UNICODETEXT"] == lastSeed_;
        if (published || seeded) {
            return {0, items["CF_UNICODETEXT"]};
        }
        return {formatMismatch, result.out};
    }

    std::string lineEnd() const override { return "\r\n"; }
    std::string clipboardLineEnd() const override { return "\r\n"; }

    // A named pipe that stalled_pipe.exe makes and never writes to, open for as long as the
    // session runs.
    std::string stalledPhoto(const std::string&) const override {
        const std::string name = "shotnote-stalled-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(stalledPipes_.size());
        SpawnOptions options;
        options.environment = wineEnvironment();
        options.readableOutput = true;
        options.writableInput = true;
        options.errorFile = folder_.path(name + ".err");
        auto pipe = std::make_unique<ChildProcess>(
            std::vector<std::string>{wineProgram, stalledPipeProgram_, name}, options);
        const std::optional<std::string> listening = pipe->readLine(wineRunLimit);
        if (listening != "listening") {
            throw std::runtime_error("stalled_pipe.exe made no pipe: it wrote " +
                                     (listening ? "\"" + *listening + "\"" : "no line") +
                                     errorLogText(options.errorFile));
        }
        stalledPipes_.push_back(std::move(pipe));
        return "\\\\.\\pipe\\" + name;
    }

private:
    // What the wineserver reported meanwhile (a client it ended for a protocol error, for one)
    // is added to the program's standard error, which a run's checks read.
    RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& locale = "C.UTF-8") const {
        const std::uintmax_t serverLogBefore = std::filesystem::file_size(serverLog_);
        RunResult result = runUnderWine(program, arguments, display_, locale);
        const std::string serverSaid = textAfter(serverLog_, serverLogBefore);
        if (!serverSaid.empty()) {
            result.err += "[wineserver] " + serverSaid;
        }
        return result;
    }

    static std::string textAfter(const std::string& path, std::uintmax_t offset) {
        std::ifstream file(path, std::ios::binary);
        file.seekg(static_cast<std::streamoff>(offset));
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // Ends a seed by ending its standard input, and waits until it has left. No signal: the
    // seed that came first also started Wine's desktop process, in its process group.
    static void endSeed(std::unique_ptr<ChildProcess> seed) {
        endByInput(std::move(seed), "seed_clipboard.exe");
    }

    static void endByInput(std::unique_ptr<ChildProcess> helper, const std::string& name) {
        if (!helper) {
            return;
        }
        helper->closeInput();
        const std::optional<int> status = helper->waitForExit(wineRunLimit);
        if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
            throw std::runtime_error(name + " did not end as asked: " + endText(status));
        }
    }

    static std::string endText(const std::optional<int>& status) {
        if (!status) {
            return "still running";
        }
        if (WIFEXITED(*status)) {
            return "exit status " + std::to_string(WEXITSTATUS(*status));
        }
        return "killed by signal " + std::to_string(WTERMSIG(*status));
    }

    static std::string errorLogText(const std::string& path) {
        std::ifstream log(path);
        const std::string text{std::istreambuf_iterator<char>(log),
                               std::istreambuf_iterator<char>()};
        return text.empty() ? std::string() : "; its standard error: " + text;
    }

    // The server leaves the process that starts it, in a session of its own, with the
    // standard error it was given.
    void startWineServer() const {
        SpawnOptions options;
        options.environment = wineEnvironment(display_);
        options.errorFile = serverLog_;
        ChildProcess starter({wineServer, "-p"}, options);
        const std::optional<int> status = starter.waitForExit(wineRunLimit);
        if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
            throw std::runtime_error("set-up failed: the wineserver did not start: " +
                                     endText(status) + errorLogText(serverLog_));
        }
    }

    void runWineServer(const std::string& option) const {
        RunOptions options;
        options.environment = wineEnvironment(display_);
        // The persistent server leaves the foreground process and keeps inherited pipes open.
        options.output = OutputMode::Discard;
        options.timeout = wineRunLimit;
        runProcess({wineServer, option}, options);
    }

    // Ends the wineserver of this prefix, and everything Wine runs in it, and waits for it.
    void endWineServer() const {
        runWineServer("-k");
        runWineServer("-w");
    }

    std::string shotnote_;
    std::string shotnoteCopy_;
    std::string notify_;
    std::string locale_ = "C.UTF-8";
    std::string seedProgram_;
    std::string readProgram_;
    std::string stalledPipeProgram_;
    fixtures::TempDir folder_;
    std::string serverLog_ = folder_.path("wineserver.err");
    std::string seedErrorFile_ = folder_.path("seed.err");
    // The notification area's session: its X server, and the trace of Wine's desktop process
    // and of the last run.
    std::unique_ptr<XvfbServer> xServer_;
    std::string display_;
    std::string settingsFile_; // the settings file written into the prefix, if any
    std::string traceFile_ = folder_.path("desktop-trace.err");
    std::string lastTrace_;
    // The seed that runs now, and what it put there: the one text that may stand alone as
    // CF_UNICODETEXT.
    mutable std::unique_ptr<ChildProcess> seed_;
    mutable std::string lastSeed_;
    mutable std::vector<std::unique_ptr<ChildProcess>> stalledPipes_;
};

} // namespace

std::unique_ptr<PlatformSession> startWindowsSession() {
    return std::make_unique<WindowsSession>();
}

std::unique_ptr<NotifySession> startWindowsNotifySession() {
    return std::make_unique<WindowsSession>(true);
}

} // namespace testsupport
