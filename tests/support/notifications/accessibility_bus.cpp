#include "accessibility_bus.h"

#include "session_bus.h"

#include <sstream>
#include <stdexcept>

namespace testsupport {
namespace {

// A loaded machine running tests side by side can take seconds to start a program.
constexpr auto startLimit = std::chrono::seconds(30);

// A text as shown_notifications.py writes it: a backslash doubled, a line end as "\n".
std::string readText(const std::string& written) {
    std::string text;
    for (std::size_t at = 0; at < written.size(); ++at) {
        if (written[at] == '\\' && at + 1 < written.size()) {
            text += written[++at] == 'n' ? '\n' : written[at];
        } else {
            text += written[at];
        }
    }
    return text;
}

} // namespace

AccessibilityBus::AccessibilityBus(const std::string& sessionBusAddress,
                                   const std::string& runtimeFolder, const std::string& display)
    : sessionBusAddress_(sessionBusAddress) {
    SpawnOptions options;
    options.environment = {"DBUS_SESSION_BUS_ADDRESS=" + sessionBusAddress,
                           "XDG_RUNTIME_DIR=" + runtimeFolder,
                           display.empty() ? "DISPLAY" : "DISPLAY=" + display, "WAYLAND_DISPLAY"};
    options.inheritError = false;
    launcher_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"},
        options);
    const BusClient client(sessionBusAddress);
    if (!waitUntil([&] { return !launcher_->running() || client.nameHasOwner("org.a11y.Bus"); },
                   startLimit) ||
        !launcher_->running()) {
        throw std::runtime_error("at-spi-bus-launcher did not take org.a11y.Bus (is at-spi2-core "
                                 "installed?)");
    }
}

// The launcher's bus and the registry that the bus started stay in the launcher's process
// group, which ends with it.
AccessibilityBus::~AccessibilityBus() = default;

std::vector<NotificationOnScreen> AccessibilityBus::notificationsShownBy(pid_t process) const {
    RunOptions options;
    options.environment = {"DBUS_SESSION_BUS_ADDRESS=" + sessionBusAddress_, "DISPLAY",
                           "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS"};
    options.timeout = std::chrono::seconds(20);
    // Debian's own Python, which has the accessibility bus's bindings (python3-pyatspi).
    const RunResult read = runProcess(
        {"/usr/bin/python3", SHOWN_NOTIFICATIONS_SCRIPT, std::to_string(process)}, options);
    if (!read.exited || read.exitStatus != 0) {
        throw std::runtime_error("cannot read the accessibility bus: " + read.err);
    }
    std::vector<NotificationOnScreen> shown;
    std::istringstream lines(read.out);
    for (std::string line; std::getline(lines, line);) {
        if (line == "notification") {
            shown.emplace_back();
        } else if (shown.empty() || line == "end") {
            continue;
        } else if (line.rfind("header ", 0) == 0) {
            shown.back().header.push_back(readText(line.substr(7)));
        } else if (line.rfind("text ", 0) == 0) {
            shown.back().texts.push_back(readText(line.substr(5)));
        }
    }
    return shown;
}

} // namespace testsupport
