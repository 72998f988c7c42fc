// The macOS clipboard layer, run on Linux: shotnote built with macos/clipboard_macos.cpp, whose
// pbcopy is a stand-in that keeps the pasteboard in a file. Seeding and reading the clipboard
// are writing and reading that file, as pbcopy and pbpaste would on a Mac.
#include "platform_session.h"

#include "fixtures.h"

#include "pbcopy_stand_in.h"
#include "stalled_photo_fifo.h"

namespace testsupport {
namespace {

class MacOSLayerSession : public PlatformSession {
public:
    RunResult runShotnote(const std::vector<std::string>& arguments,
                          MeetsALimit limit) const override {
        return standIn_.runShotnote(arguments, {},
                                    limit == MeetsALimit::Yes ? PbcopyStandIn::shotnoteCopy()
                                                              : PbcopyStandIn::shotnote());
    }

    std::string programPath(const std::string& path) const override { return path; }

    void seedClipboard(const std::string& text) const override { standIn_.seedPasteboard(text); }

    // A pasteboard that never held text reads as a failed paste.
    ClipboardRead readClipboard() const override {
        const std::optional<std::string> text = standIn_.pasteboard();
        return text ? ClipboardRead{0, *text} : ClipboardRead{1, ""};
    }

    std::string lineEnd() const override { return "\n"; }

    std::string stalledPhoto(const std::string& folder) const override {
        return makeStalledPhotoFifo(folder);
    }

private:
    PbcopyStandIn standIn_;
};

} // namespace

std::unique_ptr<PlatformSession> startMacOSLayerSession() {
    return std::make_unique<MacOSLayerSession>();
}

} // namespace testsupport
