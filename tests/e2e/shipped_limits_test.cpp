// The limits that the tests' own copies of the programs shorten (src/short_limits.h), as the
// programs that ship have them: one test of each limit, which waits it out and sees its real
// value. Every other test that meets one of these limits runs a copy. The limit of the Windows
// notification's icon is tests/wine/notify_limit_test.sh's.
#include "fixtures.h"
#include "freedesktop_notify_session.h"
#include "platform_session.h"
#include "test_photos.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace testsupport;

const std::string canonLine = "Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1";
const std::string seedText = "seeded";

// A margin for starting and ending the program on a loaded machine, in seconds.
constexpr double margin = 3.0;

// shotnote gives up a read that never returns after 10 s, and says so.
TEST(ShippedLimits, ShotnoteReadsAPhotoFor10SecondsAtMost) {
    const std::unique_ptr<PlatformSession> session = startX11Session();
    fixtures::TempDir folder;
    const std::string stalled = session->stalledPhoto(folder.root());
    session->seedClipboard(seedText);

    const RunResult run = session->runShotnote({stalled});

    EXPECT_TRUE(run.exited && run.exitStatus == 255) << run;
    EXPECT_EQ(run.out, "Error '" + stalled + ": Reading the file took longer than 10 s'\n");
    EXPECT_GE(run.elapsedSeconds, 10.0) << run;
    EXPECT_LT(run.elapsedSeconds, 10.0 + margin) << run;
    EXPECT_EQ(session->readClipboard(), (ClipboardRead{0, seedText}));
}

// shotnote-notify gives up a read that never returns after 10 s, and says so in its error line
// and its notification.
TEST(ShippedNotifyLimits, ReadsAPhotoFor10SecondsAtMost) {
    FreedesktopNotifySession session;
    const std::string stalled = session.stalledPhoto(session.folder().root());
    const std::string message = stalled + ": Reading the file took longer than 10 s";
    session.seedClipboard(seedText);

    const RunResult run = session.runNotify({stalled});

    EXPECT_TRUE(run.exited && run.exitStatus == 255 && run.err.empty()) << run;
    EXPECT_EQ(run.out, "Error '" + message + "'\n");
    EXPECT_GE(run.elapsedSeconds, 10.0) << run;
    EXPECT_LT(run.elapsedSeconds, 10.0 + margin) << run;
    EXPECT_EQ(session.readClipboard(), (ClipboardRead{0, seedText}));
    EXPECT_EQ(session.notificationsOfLastRun(),
              (std::vector<Notification>{{"Not copied: stalled.jpg", message, true}}));
}

// shotnote-notify gives a call to the notification server 6 s: here a bus that takes the
// connection and answers nothing. The line is copied all the same.
TEST(ShippedNotifyLimits, GivesACallToTheNotificationServer6Seconds) {
    FreedesktopNotifySession session(std::nullopt);
    const std::string canon = session.folder().path("canon.jpg");
    makePhoto(Photo::Canon, canon);
    session.seedClipboard(seedText);

    session.bus().pause();
    const RunResult run = session.runNotify({canon});
    session.bus().resume();

    EXPECT_TRUE(run.exited && run.exitStatus == 0 && run.out.empty()) << run;
    EXPECT_EQ(run.err, session.notifyProgramName() +
                           ": no notification shown: no answer to Notify within 6.0 s\n");
    // The whole run: the process that waits for the answer holds its standard error.
    EXPECT_GE(run.elapsedSeconds, 6.0) << run;
    EXPECT_LT(run.elapsedSeconds, 6.0 + margin) << run;
    EXPECT_EQ(session.readClipboard(), (ClipboardRead{0, canonLine}));
}

} // namespace
