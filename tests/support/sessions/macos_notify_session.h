#pragma once

// shotnote-notify with the macOS layers, built for Linux (tests/macos): its pbcopy and its
// osascript are stand-ins, which keep the pasteboard in a file and record each notification's
// arguments, and so is the CoreFoundation that gives the user's languages; the settings file is
// in the session's own home.
#include "fixtures.h"
#include "notify_session.h"
#include "osascript_stand_in.h"
#include "pbcopy_stand_in.h"

#include <string>
#include <vector>

namespace testsupport {

class MacOSLayerNotifySession : public NotifySession {
public:
    MacOSLayerNotifySession();

    RunResult runNotify(const std::vector<std::string>& arguments,
                        MeetsALimit limit = MeetsALimit::No) override {
        return runNotifyWith(arguments, {}, limit);
    }
    // The first of the user's preferred languages as CoreFoundation's stand-in gives them: the
    // locale's language and region as a language tag (de_CH.UTF-8 gives de-CH); English for
    // the C locale. A Mac has no LANGUAGE.
    void useLanguage(const UserLanguage& language) override;
    std::string notifyProgramName() const override;
    std::string programPath(const std::string& path) const override { return path; }
    void seedClipboard(const std::string& text) const override { pbcopy_.seedPasteboard(text); }
    ClipboardRead readClipboard() const override;
    std::string lineEnd() const override { return "\n"; }
    std::string clipboardLineEnd() const override { return "\n"; }
    std::string stalledPhoto(const std::string& folder) const override;
    // In ~/Library/Application Support/shotnote of the session's home.
    std::string writeNotifySettings(const std::string& text) override;
    // From the arguments that osascript received: the title, the text and, for a failure, the
    // alert sound. The script must take every text from its arguments: a line of it that
    // holds a quote, a backslash or the text shown fails the test.
    std::vector<Notification> notificationsOfLastRun() override;

    // What only this platform has, for its tests of their own.

    // The run with the session's environment (the stand-ins' folders, a home of its own) and
    // `changes` over it, which may tell the stand-ins how to behave (OSASCRIPT_STANDIN_STATUS,
    // _ERROR, _HANG).
    RunResult runNotifyWith(const std::vector<std::string>& arguments,
                            const EnvironmentChanges& changes,
                            MeetsALimit limit = MeetsALimit::No);
    // The environment of every run: the stand-ins' folders and the home.
    EnvironmentChanges environment() const;
    const OsascriptStandIn& osascript() const { return osascript_; }
    const PbcopyStandIn& pbcopy() const { return pbcopy_; }

private:
    fixtures::TempDir home_;
    PbcopyStandIn pbcopy_;
    OsascriptStandIn osascript_;
    // The runs of osascript seen before the last run of the program.
    std::size_t callsBeforeRun_ = 0;
    std::string preferredLanguages_ = "en-US";
};

} // namespace testsupport
