#pragma once

// shotnote-notify on a freedesktop desktop of the test's own: a private Xvfb, a private session
// bus with a monitor on it, and the real dunst notification daemon; the clipboard is seeded
// and read back with xclip.
#include "dunst_server.h"
#include "fixtures.h"
#include "notify_session.h"
#include "session_bus.h"
#include "stalled_photo_fifo.h"
#include "xvfb_server.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class FreedesktopNotifySession : public NotifySession {
public:
    // With dunst reading markup as given, or with no notification server at all; running the
    // build's shotnote-notify, or `program`.
    explicit FreedesktopNotifySession(std::optional<DunstMarkup> server = DunstMarkup::Full);
    FreedesktopNotifySession(std::optional<DunstMarkup> server, std::string program);

    RunResult runNotify(const std::vector<std::string>& arguments,
                        MeetsALimit limit = MeetsALimit::No) override {
        return runNotifyWith(arguments, {}, std::chrono::seconds(30), OutputMode::Capture, limit);
    }
    void useLanguage(const UserLanguage& language) override { language_ = language; }
    std::string notifyProgramName() const override;
    std::string programPath(const std::string& path) const override { return path; }
    void seedClipboard(const std::string& text) const override;
    ClipboardRead readClipboard() const override;
    std::string lineEnd() const override { return "\n"; }
    std::string clipboardLineEnd() const override { return "\n"; }
    std::string stalledPhoto(const std::string& folder) const override {
        return makeStalledPhotoFifo(folder);
    }
    // In $XDG_CONFIG_HOME/shotnote, the settings folder of the session's runs.
    std::string writeNotifySettings(const std::string& text) override;
    std::vector<Notification> notificationsOfLastRun() override;

    // What only this platform has, for its tests of their own.

    // The run with the session's environment (display, bus, runtime and settings folders, a
    // home of its own, the user's language) and `changes` over it. Captured output is complete once
    // the process that shows the notification has ended too; discarded, the run is over when the
    // program has exited.
    RunResult runNotifyWith(const std::vector<std::string>& arguments,
                            const EnvironmentChanges& changes,
                            Seconds timeout = std::chrono::seconds(30),
                            OutputMode output = OutputMode::Capture,
                            MeetsALimit limit = MeetsALimit::No);
    // The program that a run starts, as it names itself.
    std::string notifyProgram(MeetsALimit limit) const;
    // Every Notify call on the bus so far, once each has its answer.
    const std::vector<SentNotification>& sentNotifications() { return monitor_.calls(); }
    // Starts dunst anew, reading markup as given, or ends it.
    void startDunst(DunstMarkup markup);
    void stopDunst() { dunst_.reset(); }
    DunstServer& dunst() { return *dunst_; }

    const std::string& busAddress() const { return bus_.address(); }
    PrivateSessionBus& bus() { return bus_; }
    // The runtime folder of the session's runs ($XDG_RUNTIME_DIR).
    std::string runtimeFolder() const { return folder_.path("runtime"); }
    XvfbServer& xServer() { return xServer_; }
    const fixtures::TempDir& folder() const { return folder_; }

private:
    std::string program_;
    UserLanguage language_;
    fixtures::TempDir folder_;
    XvfbServer xServer_;
    PrivateSessionBus bus_;
    NotificationMonitor monitor_;
    std::optional<DunstMarkup> markup_;
    std::unique_ptr<DunstServer> dunst_;
    // The calls recorded before the last run.
    std::size_t callsBeforeRun_ = 0;
};

} // namespace testsupport
