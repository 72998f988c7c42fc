// The macOS clipboard layer, run on Linux: shotnote built with macos/clipboard_macos.cpp, whose
// pbcopy is a stand-in that keeps the pasteboard in a file. Seeding and reading the clipboard
// are writing and reading that file, as pbcopy and pbpaste would on a Mac.
//
// shotnote-notify with the same layer and the macOS notification, whose osascript is a stand-in
// that records the notification's arguments, and whose CoreFoundation is a stand-in that gives
// the user's preferred languages.
#include "macos_notify_session.h"
#include "platform_session.h"

#include "fixtures.h"

#include "pbcopy_stand_in.h"
#include "stalled_photo_fifo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace testsupport {
namespace {

// A pasteboard that never held text reads as a failed paste.
ClipboardRead readPasteboard(const PbcopyStandIn& standIn) {
    const std::optional<std::string> text = standIn.pasteboard();
    return text ? ClipboardRead{0, *text} : ClipboardRead{1, ""};
}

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

    ClipboardRead readClipboard() const override { return readPasteboard(standIn_); }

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

MacOSLayerNotifySession::MacOSLayerNotifySession() = default;

std::string MacOSLayerNotifySession::notifyProgramName() const {
    return SHOTNOTE_NOTIFY_MACOS_LAYER_BINARY;
}

ClipboardRead MacOSLayerNotifySession::readClipboard() const {
    return readPasteboard(pbcopy_);
}

std::string MacOSLayerNotifySession::stalledPhoto(const std::string& folder) const {
    return makeStalledPhotoFifo(folder);
}

void MacOSLayerNotifySession::useLanguage(const UserLanguage& language) {
    if (!language.languages.empty()) {
        throw std::invalid_argument("a Mac has no LANGUAGE: " + language.languages);
    }
    std::string name = language.locale.substr(0, language.locale.find('.'));
    std::replace(name.begin(), name.end(), '_', '-');
    preferredLanguages_ = name == "C" ? "en-US" : name;
}

EnvironmentChanges MacOSLayerNotifySession::environment() const {
    return {pbcopy_.folderVariable(), osascript_.folderVariable(), "HOME=" + home_.root(),
            "COREFOUNDATION_STANDIN_LANGUAGES=" + preferredLanguages_};
}

RunResult MacOSLayerNotifySession::runNotifyWith(const std::vector<std::string>& arguments,
                                                 const EnvironmentChanges& changes,
                                                 MeetsALimit limit) {
    callsBeforeRun_ = osascript_.calls().size();
    std::vector<std::string> argv{limit == MeetsALimit::Yes
                                      ? SHOTNOTE_NOTIFY_MACOS_LAYER_SHORT_LIMITS_BINARY
                                      : SHOTNOTE_NOTIFY_MACOS_LAYER_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    RunOptions options;
    options.environment = environment();
    options.environment.insert(options.environment.end(), changes.begin(), changes.end());
    // A stalled photo costs its read's budget; pbcopy and osascript have their limits.
    options.timeout = std::chrono::seconds(60);
    return runProcess(argv, options);
}

std::string MacOSLayerNotifySession::writeNotifySettings(const std::string& text) {
    const std::string folder = home_.path("Library/Application Support/shotnote");
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/notify.conf";
    fixtures::writeFileBytes(path, text);
    return path;
}

std::vector<Notification> MacOSLayerNotifySession::notificationsOfLastRun() {
    const std::vector<OsascriptCall> calls = osascript_.calls();
    std::vector<Notification> shown;
    for (std::size_t i = callsBeforeRun_; i < calls.size(); ++i) {
        const OsascriptCall& call = calls[i];
        EXPECT_EQ(call.program, OsascriptStandIn::program()) << "not osascript by its path";
        EXPECT_EQ(call.otherOption, "") << "osascript took an argument for an option";
        if (call.arguments.size() != 3) {
            ADD_FAILURE() << "osascript got " << call.arguments.size()
                          << " arguments after the script, not a sound, a title and a text";
            continue;
        }
        EXPECT_TRUE(call.arguments[0].empty() || call.arguments[0] == "Basso")
            << "a notification sounds the system's alert or nothing, not " << call.arguments[0];
        const Notification notification{call.arguments[1], call.arguments[2],
                                        !call.arguments[0].empty()};
        // A text of its own in the script would be a quoted string; a text spliced into it
        // would show there.
        EXPECT_FALSE(call.scriptLines.empty());
        for (const std::string& line : call.scriptLines) {
            EXPECT_EQ(line.find_first_of("\"\\"), std::string::npos)
                << "the script holds a text of its own: " << line;
            EXPECT_EQ(line.find(notification.body), std::string::npos)
                << "the script holds the text it shows: " << line;
            EXPECT_EQ(line.find(notification.summary), std::string::npos)
                << "the script holds the title it shows: " << line;
        }
        shown.push_back(notification);
    }
    callsBeforeRun_ = calls.size();
    return shown;
}

std::unique_ptr<NotifySession> startMacOSLayerNotifySession() {
    return std::make_unique<MacOSLayerNotifySession>();
}

} // namespace testsupport
