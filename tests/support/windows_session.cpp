#include "platform_session.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

// shotnote.exe under Wine, in the Wine prefix that the test wine_prefix makes in the build tree.
// The clipboard is seeded and read back by programs of tests/windows, each in a process of its
// own, as another Windows program would paste it.
namespace testsupport {
namespace {

const std::string wineProgram = "/usr/lib/wine/wine64";
const std::string wineServer = "/usr/lib/wine/wineserver";
const std::string windowsBuild = SHOTNOTE_WINDOWS_BUILD_DIR;
const std::string winePrefix = SHOTNOTE_WINE_PREFIX;

// The status of a read whose formats disagree, apart from read_clipboard.exe's own statuses.
constexpr int formatMismatch = 100;

// A Windows program started cold under Wine takes seconds; one that hangs is cut off.
constexpr auto wineRunLimit = std::chrono::seconds(60);

// Of Wine's own messages only its errors, and no display: Wine's clipboard lives in its server
// and needs none, and with a display it would also take the desktop's clipboard. A Windows
// program that Wine cannot start, or ends itself, then says why on standard error: Wine's
// loader leaves some of those ways with status 1 and nothing else. Wine's consoles write in
// the locale's character set.
EnvironmentChanges wineEnvironment() {
    return {"WINEPREFIX=" + winePrefix,
            "WINEDEBUG=-all,err+all",
            "WINEARCH=win64",
            "LC_ALL=C.UTF-8",
            "DISPLAY",
            "WAYLAND_DISPLAY"};
}

RunResult runUnderWine(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{wineProgram, program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    RunOptions options;
    options.environment = wineEnvironment();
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

class WindowsSession : public PlatformSession {
public:
    WindowsSession()
        : shotnote_(windowsBuild + "/shotnote.exe"),
          seedProgram_(windowsBuild + "/tests/seed_clipboard.exe"),
          readProgram_(windowsBuild + "/tests/read_clipboard.exe"),
          stalledPipeProgram_(windowsBuild + "/tests/stalled_pipe.exe") {
        const std::string build = "run scripts/build-windows.sh";
        requireFile(shotnote_, build);
        requireFile(seedProgram_, build);
        requireFile(readProgram_, build);
        requireFile(stalledPipeProgram_, build);
        requireFile(winePrefix + "/system.reg", "the test wine_prefix makes the Wine prefix");
        // The clipboard lives in the wineserver, which would otherwise exit between two
        // programs: it is kept alive for the session and ended with it.
        startWineServer();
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
    }

    // What the wineserver reported meanwhile (a client it ended for a protocol error, for one)
    // is added to the program's standard error, which a run's checks read.
    RunResult runShotnote(const std::vector<std::string>& arguments) const override {
        const std::uintmax_t serverLogBefore = std::filesystem::file_size(serverLog_);
        RunResult result = runUnderWine(shotnote_, arguments);
        std::ifstream log(serverLog_);
        log.seekg(static_cast<std::streamoff>(serverLogBefore));
        const std::string serverSaid{std::istreambuf_iterator<char>(log),
                                     std::istreambuf_iterator<char>()};
        if (!serverSaid.empty()) {
            result.err += "[wineserver] " + serverSaid;
        }
        return result;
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
        options.environment = wineEnvironment();
        options.readableOutput = true;
        options.writableInput = true;
        options.errorFile = folder_.path("seed.err");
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
    // and its zero byte), then CF_UNICODETEXT, both the same text. A clipboard that holds the
    // seeded text alone, as CF_UNICODETEXT, reads as that text: Wine converts it to CF_TEXT
    // in the code page, where letters beyond it become question marks. Anything else reads
    // with the status formatMismatch and read_clipboard.exe's whole report as its text.
    ClipboardRead readClipboard() const override {
        const RunResult result = runUnderWine(readProgram_, {});
        if (!result.exited || result.exitStatus != 0) {
            return {result.exited ? result.exitStatus : 128 + result.signal, result.err};
        }
        auto items = parseReport(result.out);
        const std::string formats = " " + items["formats"] + " ";
        const bool published = formats.rfind(" CF_TEXT CF_UNICODETEXT ", 0) == 0 &&
                               items["CF_TEXT block"] == "257 bytes" &&
                               items["CF_TEXT"] == items["CF_UNICODETEXT"];
        const bool seeded =
            formats.rfind(" CF_UNICODETEXT ", 0) == 0 && items["CF_UNICODETEXT"] == lastSeed_;
        if (published || seeded) {
            return {0, items["CF_UNICODETEXT"]};
        }
        return {formatMismatch, result.out};
    }

    std::string lineEnd() const override { return "\r\n"; }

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
        options.environment = wineEnvironment();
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
        options.environment = wineEnvironment();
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
    std::string seedProgram_;
    std::string readProgram_;
    std::string stalledPipeProgram_;
    fixtures::TempDir folder_;
    std::string serverLog_ = folder_.path("wineserver.err");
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

} // namespace testsupport
