#include "gnome_compositor.h"

#include "process_inspection.h"
#include "wayland_answer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace testsupport {
namespace {

// GNOME Shell takes several seconds to start on a loaded machine.
constexpr auto startLimit = std::chrono::seconds(60);
// A child goes from fork to exec in milliseconds; one of GNOME Shell's that has not after this
// long never will.
constexpr auto forkToExecLimit = std::chrono::milliseconds(5000);

void closeToOthers(const std::string& folder) {
    if (::chmod(folder.c_str(), 0700) != 0) {
        throw std::runtime_error("cannot close the runtime folder " + folder + ": " +
                                 std::strerror(errno));
    }
}

// The last lines a program wrote to its log, to show why it did not come up; the log itself
// goes with the test's folder.
std::string logTail(const std::string& logPath) {
    std::ifstream log(logPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    constexpr std::size_t shown = 15;
    std::string tail = "; its log ends:";
    for (std::size_t i = lines.size() > shown ? lines.size() - shown : 0; i < lines.size(); ++i) {
        tail += "\n  " + lines[i];
    }
    return tail;
}

// The X display whose lock file names the compositor's process: "N" for /tmp/.XN-lock, the
// lowest such number (the compositor locks a second display for its own use).
std::string xDisplayLockedBy(pid_t compositor) {
    int lowest = -1;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/tmp", error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 8 || name.compare(0, 2, ".X") != 0 ||
            name.compare(name.size() - 5, 5, "-lock") != 0) {
            continue;
        }
        std::ifstream lock(entry.path());
        pid_t owner = 0;
        if (lock >> owner && owner == compositor) {
            const int number = std::atoi(name.substr(2, name.size() - 7).c_str());
            if (lowest < 0 || number < lowest) {
                lowest = number;
            }
        }
    }
    return lowest < 0 ? std::string() : ":" + std::to_string(lowest);
}

// The folder of the X servers' sockets as a booted system has it (systemd-tmpfiles makes it
// with mode 1777): GNOME Shell starts Xwayland only where everyone may add a socket and the
// sticky bit guards each one. Where no X server has run yet, GNOME Shell makes the folder
// itself, with the umask's mode (1755 under 022), and then refuses it.
void prepareX11SocketFolder() {
    const char* folder = "/tmp/.X11-unix";
    if (::mkdir(folder, 01777) != 0 && errno != EEXIST) {
        throw std::runtime_error(std::string("cannot make ") + folder + ": " +
                                 std::strerror(errno));
    }
    struct stat status {};
    if (::stat(folder, &status) != 0) {
        throw std::runtime_error(std::string("cannot read ") + folder + ": " +
                                 std::strerror(errno));
    }
    if ((status.st_mode & 07777) != 01777 && ::chmod(folder, 01777) != 0) {
        throw std::runtime_error(std::string(folder) +
                                 " is not writable by all with the sticky "
                                 "bit (mode 1777), which GNOME Shell needs to start Xwayland, "
                                 "and cannot be made so: " +
                                 std::strerror(errno));
    }
}

std::string xAuthorityIn(const std::string& runtimeFolder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(runtimeFolder, error)) {
        if (entry.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0) {
            return entry.path().string();
        }
    }
    return {};
}

} // namespace

GnomeCompositor::GnomeCompositor(Kind kind, std::optional<Notifications> notifications) {
    closeToOthers(runtimeFolder_.root());
    socketName_ = "wayland-test";
    const std::string program = kind == Kind::mutter ? "mutter" : "gnome-shell";
    // Private buses, which start no services on demand: a compositor then meets the same buses
    // on every machine, whatever session services are installed there, and no call of its
    // waits on one that hangs.
    sessionBus_ = std::make_unique<PrivateSessionBus>(runtimeFolder_.root());
    SpawnOptions options;
    std::string log;
    options.environment = {"XDG_RUNTIME_DIR=" + runtimeFolder_.root(),
                           "HOME=" + runtimeFolder_.root(),
                           "XDG_CONFIG_HOME=" + runtimeFolder_.path(".config"),
                           "XDG_CACHE_HOME=" + runtimeFolder_.path(".cache"),
                           "XDG_DATA_HOME=" + runtimeFolder_.path(".local/share"),
                           "DBUS_SESSION_BUS_ADDRESS=" + sessionBus_->address(),
                           "DISPLAY",
                           "XAUTHORITY",
                           "WAYLAND_DISPLAY",
                           "WAYLAND_SOCKET",
                           "SESSION_MANAGER"};
    if (notifications) {
        // The shell joins the accessibility bus as it starts; the warning of a session without
        // GDM is shown once per user, and would stand before every banner.
        accessibilityBus_ =
            std::make_unique<AccessibilityBus>(sessionBus_->address(), runtimeFolder_.root());
        std::filesystem::create_directories(runtimeFolder_.path(".local/share/gnome-shell"));
        fixtures::writeFileBytes(runtimeFolder_.path(".local/share/gnome-shell/lock-warning-shown"),
                                 "");
        options.environment.insert(options.environment.end(), notifications->desktop.begin(),
                                   notifications->desktop.end());
    } else {
        options.environment.push_back("NO_AT_BRIDGE=1");
    }
    std::vector<std::string> argv{program,     "--headless",
                                  "--wayland", "--virtual-monitor",
                                  "1280x720",  "--wayland-display=" + socketName_};
    if (kind == Kind::mutter) {
        argv.push_back("--no-x11");
    } else {
        prepareX11SocketFolder();
        const std::string systemBusFolder = runtimeFolder_.path("system");
        std::filesystem::create_directory(systemBusFolder);
        systemBus_ = std::make_unique<PrivateSessionBus>(systemBusFolder);
        options.environment.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + systemBus_->address());
    }
    const std::string socket = runtimeFolder_.path(socketName_);
    log = runtimeFolder_.path(program + ".log");
    options.errorFile = log;
    compositor_ = std::make_unique<ChildProcess>(argv, options);
    if (kind == Kind::gnomeShell) {
        spawnBreaker_ = std::make_unique<StalledSpawnBreaker>(compositor_->pid(), forkToExecLimit);
    }
    const bool answering = waitUntil(
        [&] {
            return !compositor_->running() || (std::filesystem::exists(socket) &&
                                               compositorAnswers(socket, std::chrono::seconds(2)));
        },
        startLimit);
    if (!compositor_->running()) {
        throw std::runtime_error(program + " exited before it served clients (is " + program +
                                 " installed?)" + logTail(log));
    }
    if (!answering) {
        throw std::runtime_error(program + " did not answer a client within the time limit" +
                                 logTail(log));
    }
    if (kind == Kind::gnomeShell) {
        RunOptions call;
        call.environment = clientEnvironment();
        call.timeout = startLimit;
        const RunResult shell =
            runProcess({"gdbus", "wait", "--session", "--timeout", "60", "org.gnome.Shell"}, call);
        if (!shell.exited || shell.exitStatus != 0) {
            throw std::runtime_error("GNOME Shell did not take its bus name: " + shell.err +
                                     logTail(log));
        }
        const bool xwayland = waitUntil(
            [&] {
                xDisplay_ = xDisplayLockedBy(compositor_->pid());
                xAuthority_ = xAuthorityIn(runtimeFolder_.root());
                return !xDisplay_.empty() && !xAuthority_.empty() &&
                       std::filesystem::exists("/tmp/.X11-unix/X" + xDisplay_.substr(1));
            },
            startLimit);
        if (!xwayland) {
            throw std::runtime_error("GNOME Shell started no Xwayland (is xwayland installed?)" +
                                     logTail(log));
        }
        // The display's socket is there before Xwayland serves it: GNOME Shell may start
        // Xwayland only for its first X client, and that start can take many seconds on a
        // loaded machine. A reading of the clipboard, answered or refused, shows an X server
        // that serves clients, so that the tests time shotnote and not that start.
        RunOptions probe;
        probe.environment = xwaylandEnvironment();
        probe.timeout = startLimit;
        const RunResult read = runProcess({"xclip", "-o", "-selection", "clipboard"}, probe);
        if (read.timedOut || !read.exited) {
            throw std::runtime_error("Xwayland of GNOME Shell did not answer an X client" +
                                     logTail(log));
        }
    }
    if (kind == Kind::gnomeShell && notifications) {
        // As the session bus would start it, with the shell's own environment.
        const std::string serviceLog = runtimeFolder_.path("notifications.log");
        SpawnOptions service = options;
        service.errorFile = serviceLog;
        notificationService_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"gjs", "/usr/share/gnome-shell/org.gnome.Shell.Notifications"},
            service);
        const BusClient client(sessionBus_->address());
        if (!waitUntil(
                [&] {
                    return !notificationService_->running() ||
                           client.nameHasOwner("org.freedesktop.Notifications");
                },
                startLimit) ||
            !notificationService_->running()) {
            throw std::runtime_error("GNOME Shell's notification service did not take "
                                     "org.freedesktop.Notifications (is gjs installed?)" +
                                     logTail(serviceLog));
        }
        setOverviewActive(false);
    }
}

GnomeCompositor::~GnomeCompositor() {
    resumeXwayland();
    // The clients (wl-copy's background processes, Xwayland) leave with the compositor, the
    // buses after it.
    notificationService_.reset();
    spawnBreaker_.reset();
    compositor_.reset();
    accessibilityBus_.reset();
    sessionBus_.reset();
    systemBus_.reset();
}

EnvironmentChanges GnomeCompositor::clientEnvironment() const {
    return {"XDG_RUNTIME_DIR=" + runtimeFolder_.root(), "WAYLAND_DISPLAY=" + socketName_,
            "DBUS_SESSION_BUS_ADDRESS=" + sessionBus_->address(), "DISPLAY", "XAUTHORITY"};
}

EnvironmentChanges GnomeCompositor::xwaylandEnvironment() const {
    EnvironmentChanges environment = clientEnvironment();
    environment.push_back("DISPLAY=" + xDisplay_);
    environment.push_back("XAUTHORITY=" + xAuthority_);
    return environment;
}

void GnomeCompositor::setOverviewActive(bool active) const {
    RunOptions call;
    call.environment = clientEnvironment();
    call.timeout = std::chrono::seconds(10);
    const std::string value = active ? "<true>" : "<false>";
    const RunResult set =
        runProcess({"gdbus", "call", "--session", "--dest", "org.gnome.Shell", "--object-path",
                    "/org/gnome/Shell", "--method", "org.freedesktop.DBus.Properties.Set",
                    "org.gnome.Shell", "OverviewActive", value},
                   call);
    const bool changed = waitUntil(
        [&] {
            const RunResult get = runProcess(
                {"gdbus", "call", "--session", "--dest", "org.gnome.Shell", "--object-path",
                 "/org/gnome/Shell", "--method", "org.freedesktop.DBus.Properties.Get",
                 "org.gnome.Shell", "OverviewActive"},
                call);
            return get.out == "(" + value + ",)\n";
        },
        std::chrono::seconds(10));
    if (!set.exited || set.exitStatus != 0 || !changed) {
        throw std::runtime_error("GNOME Shell did not change OverviewActive: " + set.err);
    }
}

void GnomeCompositor::pauseXwayland() {
    // The compositor starts Xwayland with the display as its first argument.
    for (const pid_t child : childrenOf(compositor_->pid())) {
        const std::vector<std::string> arguments = commandLineOf(child);
        if (!xDisplay_.empty() && arguments.size() > 1 && arguments[1] == xDisplay_) {
            pauseProcess(child);
            pausedXwayland_ = child;
            return;
        }
    }
    throw std::runtime_error("no Xwayland of the compositor serves " + xDisplay_);
}

void GnomeCompositor::resumeXwayland() {
    if (pausedXwayland_ > 0) {
        resumeProcess(pausedXwayland_);
        pausedXwayland_ = -1;
    }
}

RemoteDesktopKeyboard::RemoteDesktopKeyboard(const EnvironmentChanges& compositorEnvironment) {
    SpawnOptions options;
    options.readableOutput = true;
    options.writableInput = true;
    options.environment = compositorEnvironment;
    // Debian's own Python, where the GObject bindings (python3-gi) are installed.
    client_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", REMOTE_DESKTOP_KEYBOARD_SCRIPT}, options);
    if (client_->readLine(std::chrono::seconds(30)) != std::optional<std::string>("ready")) {
        throw std::runtime_error("the remote desktop session added no keyboard");
    }
    std::string runtimeFolder;
    std::string socketName;
    for (const std::string& change : compositorEnvironment) {
        if (change.rfind("XDG_RUNTIME_DIR=", 0) == 0) {
            runtimeFolder = change.substr(16);
        } else if (change.rfind("WAYLAND_DISPLAY=", 0) == 0) {
            socketName = change.substr(16);
        }
    }
    const std::string socket = runtimeFolder + "/" + socketName;
    if (!waitUntil([&] { return seatHasKeyboard(socket, std::chrono::seconds(2)); },
                   std::chrono::seconds(30))) {
        throw std::runtime_error("the compositor's seat shows no keyboard");
    }
}

void RemoteDesktopKeyboard::pressShift() {
    client_->writeInput("press\n");
    if (client_->readLine(std::chrono::seconds(30)) != std::optional<std::string>("pressed")) {
        throw std::runtime_error("the remote desktop session did not press Shift");
    }
}

WestonServer::WestonServer() {
    closeToOthers(runtimeFolder_.root());
    socketName_ = "wayland-test";
    SpawnOptions options;
    options.inheritError = false;
    options.environment = {"XDG_RUNTIME_DIR=" + runtimeFolder_.root(),
                           "HOME=" + runtimeFolder_.root(), "DISPLAY", "WAYLAND_DISPLAY",
                           "WAYLAND_SOCKET"};
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"weston", "--backend=headless-backend.so",
                                 "--socket=" + socketName_, "--idle-time=0"},
        options);
    const std::string socket = runtimeFolder_.path(socketName_);
    const bool answering = waitUntil(
        [&] {
            return !server_->running() || (std::filesystem::exists(socket) &&
                                           compositorAnswers(socket, std::chrono::seconds(2)));
        },
        startLimit);
    if (!server_->running()) {
        throw std::runtime_error("weston exited before it served clients (is weston installed?)");
    }
    if (!answering) {
        throw std::runtime_error("weston did not answer a client within the time limit");
    }
}

WestonServer::~WestonServer() {
    server_.reset();
}

EnvironmentChanges WestonServer::clientEnvironment() const {
    return {"XDG_RUNTIME_DIR=" + runtimeFolder_.root(), "WAYLAND_DISPLAY=" + socketName_, "DISPLAY",
            "XAUTHORITY"};
}

} // namespace testsupport
