// The X11 session: a private Xvfb, shotnote started on it, and xclip as the other client.
#include "platform_session.h"

#include "fixtures.h"

#include "shotnote_on_display.h"
#include "stalled_photo_fifo.h"
#include "xvfb_server.h"

namespace testsupport {
namespace {

class X11Session : public PlatformSession {
public:
    RunResult runShotnote(const std::vector<std::string>& arguments,
                          MeetsALimit limit) const override {
        return runProgramOn(limit == MeetsALimit::Yes ? SHOTNOTE_SHORT_LIMITS_BINARY
                                                      : SHOTNOTE_BINARY,
                            server_.display(), arguments);
    }

    std::string programPath(const std::string& path) const override { return path; }

    void seedClipboard(const std::string& text) const override {
        testsupport::seedClipboard(server_.display(), text);
    }

    ClipboardRead readClipboard() const override {
        return testsupport::readClipboard(server_.display());
    }

    std::string lineEnd() const override { return "\n"; }

    std::string stalledPhoto(const std::string& folder) const override {
        return makeStalledPhotoFifo(folder);
    }

private:
    XvfbServer server_;
};

} // namespace

std::unique_ptr<PlatformSession> startX11Session() {
    return std::make_unique<X11Session>();
}

} // namespace testsupport
