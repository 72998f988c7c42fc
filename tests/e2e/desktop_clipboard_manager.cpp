#include "desktop_clipboard_manager.h"

#include "process_inspection.h"
#include "x_clipboard.h"

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace testsupport {

const ManagerProgram xfceSettingsDaemon{
    {"xfsettingsd", "--disable-wm-check", "--sm-client-disable"},
    ManagerReadiness::OwnsClipboardManager};
const ManagerProgram xfceClipman{{"xfce4-clipman"}, ManagerReadiness::OwnsClipboardManager};
const ManagerProgram cinnamonClipboardDaemon{{"csd-clipboard"},
                                             ManagerReadiness::OwnsClipboardManager};
const ManagerProgram diodonWatcher{{"diodon"}, ManagerReadiness::FetchesCopiedText};

namespace {

// A manager gets ready within a second or two on an idle machine; a loaded one running tests
// side by side needs far more, and a manager that fails ends long before this.
constexpr auto startLimit = std::chrono::seconds(30);

// A watcher notices a new owner of the CLIPBOARD within milliseconds once it watches; a probe
// left unfetched this long was offered before it watched, and is offered anew.
constexpr auto probeLimit = std::chrono::seconds(1);

} // namespace

DesktopClipboardManager::DesktopClipboardManager(const std::string& display,
                                                 const ManagerProgram& program)
    : name_(program.command.front()) {
    const std::string runtimeFolder = home_.path("run");
    if (::mkdir(runtimeFolder.c_str(), 0700) != 0) {
        throw std::runtime_error("cannot make the runtime folder " + runtimeFolder + ": " +
                                 std::strerror(errno));
    }
    SpawnOptions options;
    // D-Bus and GTK warn about what a bare X server lacks (file limits, power management,
    // the window manager's desktops); none of it concerns the clipboard.
    options.inheritError = false;
    options.environment = {"DISPLAY=" + display,
                           "GDK_BACKEND=x11",
                           "HOME=" + home_.root(),
                           "XDG_CONFIG_HOME=" + home_.path(".config"),
                           "XDG_CACHE_HOME=" + home_.path(".cache"),
                           "XDG_DATA_HOME=" + home_.path(".local/share"),
                           "XDG_RUNTIME_DIR=" + runtimeFolder,
                           "NO_AT_BRIDGE=1",
                           "WAYLAND_DISPLAY",
                           "DBUS_SESSION_BUS_ADDRESS",
                           "SESSION_MANAGER"};
    std::vector<std::string> argv{"dbus-run-session", "--"};
    argv.insert(argv.end(), program.command.begin(), program.command.end());
    manager_ = std::make_unique<ChildProcess>(argv, options);
    try {
        waitUntilReady(display, program.readiness);
    } catch (...) {
        // No destructor runs for an object whose construction failed.
        manager_->stop();
        endWhatItStarted();
        throw;
    }
}

void DesktopClipboardManager::waitUntilReady(const std::string& display,
                                             ManagerReadiness readiness) {
    if (readiness == ManagerReadiness::FetchesCopiedText) {
        waitUntilWatching(display);
        return;
    }
    const bool managing = waitUntil(
        [&] {
            managerWindow_ = selectionOwner(display, "CLIPBOARD_MANAGER");
            return managerWindow_ != XCB_WINDOW_NONE || !manager_->running();
        },
        startLimit);
    if (!manager_->running()) {
        throw std::runtime_error(name_ + " under dbus-run-session exited before it took "
                                         "CLIPBOARD_MANAGER (is it installed, with dbus-daemon?)");
    }
    if (!managing) {
        throw std::runtime_error(name_ + " did not take CLIPBOARD_MANAGER within the limit");
    }
}

DesktopClipboardManager::~DesktopClipboardManager() {
    manager_->stop();
    endWhatItStarted();
}

void DesktopClipboardManager::waitUntilWatching(const std::string& display) {
    // xclip offers the probe for one paste and exits once someone has taken it; on this
    // private display nobody but the watcher asks.
    RunOptions probeOptions;
    probeOptions.environment = {"DISPLAY=" + display};
    const auto deadline = std::chrono::steady_clock::now() + startLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!manager_->running()) {
            throw std::runtime_error(name_ + " under dbus-run-session exited before it watched "
                                             "the clipboard (is it installed, with dbus-daemon?)");
        }
        probeOptions.input = "probe";
        probeOptions.timeout = probeLimit;
        const RunResult probe =
            runProcess({"xclip", "-selection", "clipboard", "-quiet", "-loops", "1"}, probeOptions);
        if (probe.exited && probe.exitStatus == 0) {
            return;
        }
    }
    throw std::runtime_error(name_ + " did not fetch a copied text within the limit");
}

void DesktopClipboardManager::endWhatItStarted() {
    // Services that the bus started for the manager (zeitgeist-daemon for diodon, xfconfd for
    // the Xfce programs) may outlive the bus; they carry the private home.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        const std::vector<pid_t> left = livePidsWithEnvironment("HOME", home_.root());
        if (left.empty()) {
            return;
        }
        const bool late = std::chrono::steady_clock::now() >= deadline;
        for (const pid_t pid : left) {
            ::kill(pid, late ? SIGKILL : SIGTERM);
        }
        if (late) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace testsupport
