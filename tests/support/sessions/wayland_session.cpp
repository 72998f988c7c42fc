// The Wayland session: a private headless sway, shotnote started in it without an X display and
// without wl-copy on its PATH, so that it speaks the compositor's data-control protocol itself,
// and wl-copy and wl-paste as the other clients.
#include "platform_session.h"

#include "fixtures.h"

#include "stalled_photo_fifo.h"
#include "sway_server.h"
#include "wayland_clipboard.h"

namespace testsupport {
namespace {

class WaylandSession : public PlatformSession {
public:
    RunResult runShotnote(const std::vector<std::string>& arguments,
                          MeetsALimit limit) const override {
        std::vector<std::string> argv{limit == MeetsALimit::Yes ? SHOTNOTE_SHORT_LIMITS_BINARY
                                                                : SHOTNOTE_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        RunOptions options;
        // Without DISPLAY, so that only the compositor's clipboard can take the line.
        options.environment = compositor_.clientEnvironment();
        options.environment.push_back("DISPLAY");
        options.environment.push_back("PATH=" + emptyFolder_.root());
        options.timeout = std::chrono::seconds(30);
        return runProcess(argv, options);
    }

    std::string programPath(const std::string& path) const override { return path; }

    void seedClipboard(const std::string& text) const override {
        seedWaylandClipboard(compositor_.clientEnvironment(), text);
    }

    ClipboardRead readClipboard() const override {
        return readWaylandClipboard(compositor_.clientEnvironment());
    }

    std::string lineEnd() const override { return "\n"; }

    std::string stalledPhoto(const std::string& folder) const override {
        return makeStalledPhotoFifo(folder);
    }

private:
    SwayServer compositor_;
    fixtures::TempDir emptyFolder_;
};

} // namespace

std::unique_ptr<PlatformSession> startWaylandSession() {
    return std::make_unique<WaylandSession>();
}

} // namespace testsupport
