// shotnote-notify in a Wayland session: the freedesktop session's bus and dunst, with the
// clipboard of a private headless sway in place of the X server's. The program runs without
// DISPLAY, so that only the compositor's clipboard can take the lines; wl-copy and wl-paste
// seed and read it.
#include "freedesktop_notify_session.h"
#include "sway_server.h"
#include "wayland_clipboard.h"

#include <algorithm>
#include <stdexcept>

namespace testsupport {
namespace {

// The value of `name` among `environment`'s "NAME=value" entries.
std::string valueOf(const EnvironmentChanges& environment, const std::string& name) {
    const std::string prefix = name + "=";
    const auto entry =
        std::find_if(environment.begin(), environment.end(), [&](const std::string& change) {
            return change.compare(0, prefix.size(), prefix) == 0;
        });
    if (entry == environment.end()) {
        throw std::runtime_error("the compositor's environment names no " + name);
    }
    return entry->substr(prefix.size());
}

class WaylandNotifySession : public FreedesktopNotifySession {
public:
    // The program keeps the session's own runtime folder, where it keeps its notification's
    // id, so the compositor's socket is named by its whole path.
    RunResult runNotify(const std::vector<std::string>& arguments, MeetsALimit limit) override {
        const EnvironmentChanges compositor = compositor_.clientEnvironment();
        return runNotifyWith(
            arguments,
            {"DISPLAY", "WAYLAND_DISPLAY=" + valueOf(compositor, "XDG_RUNTIME_DIR") + "/" +
                            compositor_.socketName()},
            std::chrono::seconds(30), OutputMode::Capture, limit);
    }

    void seedClipboard(const std::string& text) const override {
        seedWaylandClipboard(compositor_.clientEnvironment(), text);
    }

    ClipboardRead readClipboard() const override {
        return readWaylandClipboard(compositor_.clientEnvironment());
    }

private:
    SwayServer compositor_;
};

} // namespace

std::unique_ptr<NotifySession> startWaylandNotifySession() {
    return std::make_unique<WaylandNotifySession>();
}

} // namespace testsupport
