#include "wayland_clipboard.h"

#include <stdexcept>
#include <vector>

namespace testsupport {
namespace {

// A healthy owner answers in milliseconds.
constexpr auto clientLimit = std::chrono::seconds(10);

ClipboardRead runWlPaste(const EnvironmentChanges& environment,
                         const std::vector<std::string>& argv) {
    RunOptions options;
    options.environment = environment;
    options.timeout = clientLimit;
    const RunResult result = runProcess(argv, options);
    if (result.timedOut) {
        throw std::runtime_error("wl-paste hung");
    }
    return {result.exited ? result.exitStatus : 128 + result.signal, result.out};
}

} // namespace

ClipboardRead readWaylandClipboard(const EnvironmentChanges& environment) {
    return runWlPaste(environment, {"wl-paste", "--no-newline"});
}

ClipboardRead waylandClipboardTypes(const EnvironmentChanges& environment) {
    return runWlPaste(environment, {"wl-paste", "--list-types"});
}

void seedWaylandClipboard(const EnvironmentChanges& environment, const std::string& text) {
    RunOptions options;
    options.environment = environment;
    options.input = text;
    // wl-copy forks a background owner that inherits the output descriptors: pipes would stay
    // open for as long as it serves.
    options.output = OutputMode::Discard;
    options.timeout = clientLimit;
    const RunResult result = runProcess({"wl-copy", "--type", "text/plain"}, options);
    if (!result.exited || result.exitStatus != 0) {
        throw std::runtime_error("wl-copy could not seed the clipboard");
    }
    const bool seeded = waitUntil(
        [&] {
            return readWaylandClipboard(environment) == ClipboardRead{0, text};
        },
        clientLimit);
    if (!seeded) {
        throw std::runtime_error("the seeded text does not come back from the clipboard");
    }
}

} // namespace testsupport
