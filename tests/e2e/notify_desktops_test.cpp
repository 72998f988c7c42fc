// What the desktops' own notification servers show of shotnote-notify's runs, read back from
// the screen through the accessibility bus: Plasma's (its notifications applet) and GNOME
// Shell's. Every run's notification is seen: a run replaces the notification of the run before
// while that one is still shown, and once it is gone, the next run shows one of its own. The
// table of cases that these servers share with dunst and Windows is
// notify_every_platform_test.cpp.
#include "desktop_notify_session.h"
#include "test_photos.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace testsupport;

const std::string canonLine = "Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1";
const std::string nikonLine = "NIKON D850 | ISO 400 | 1/250 s | 50.0 mm | F8";

struct DesktopCase {
    const char* name;
    DesktopNotifySession::Desktop desktop;
};

void PrintTo(const DesktopCase& desktop, std::ostream* stream) {
    *stream << desktop.name;
}

class OnTheDesktopsServer : public ::testing::TestWithParam<DesktopCase> {
protected:
    void SetUp() override {
        try {
            session_ = std::make_unique<DesktopNotifySession>(GetParam().desktop);
        } catch (const std::exception& error) {
            FAIL() << "cannot start the " << GetParam().name << " session: " << error.what();
        }
    }

    std::string photo(Photo kind, const std::string& name) const {
        const std::string path = folder_.path(name);
        makePhoto(kind, path);
        return path;
    }

    fixtures::TempDir folder_;
    std::unique_ptr<DesktopNotifySession> session_;
};

// Two runs in quick succession leave one notification, the second; three runs, each once the
// notification of the run before has gone from the screen (Plasma's popup expires after 5 s;
// GNOME Shell's banner 2 s after the user is back at the keyboard), each show their own.
TEST_P(OnTheDesktopsServer, ShowsEveryRunsNotificationAndReplacesOnlyOneStillShown) {
    DesktopNotifySession& session = *session_;
    const std::string canon = photo(Photo::Canon, "canon.jpg");
    const std::string nikon = photo(Photo::Nikon, "nikon.jpg");
    const std::string noExif = photo(Photo::JpegWithoutExif, "no-exif.jpg");
    const Notification canonCopied{"Copied: canon.jpg", canonLine, false};
    const Notification nikonCopied{"Copied: nikon.jpg", nikonLine, false};

    RunResult run = session.runNotify({canon});
    EXPECT_EQ(run.exitStatus, 0) << run;
    EXPECT_EQ(session.notificationsOfLastRun(), std::vector<Notification>{canonCopied});
    run = session.runNotify({nikon});
    EXPECT_EQ(run.exitStatus, 0) << run;
    EXPECT_EQ(session.notificationsOfLastRun(), std::vector<Notification>{nikonCopied})
        << "the second of two quick runs";
    const std::vector<SentNotification> quick = session.sentNotifications();
    ASSERT_EQ(quick.size(), 2u);
    ASSERT_TRUE(quick[0].answeredId);
    EXPECT_EQ(quick[1].replacesId, *quick[0].answeredId);

    struct SpacedRun {
        std::string photo;
        int status;
        Notification notification;
    };
    const SpacedRun spaced[] = {
        {noExif,
         255,
         {"No Exif data: no-exif.jpg",
          "Exported and web copies often lose it: choose the camera's original file.\n" + noExif +
              ": No Exif data found in the file",
          true}},
        {canon, 0, canonCopied},
        {nikon, 0, nikonCopied},
    };
    for (const SpacedRun& spacedRun : spaced) {
        SCOPED_TRACE("a run once the notification before has gone, on " + spacedRun.photo);
        ASSERT_TRUE(session.waitUntilNoneShown(std::chrono::seconds(30)))
            << "the notification of the run before stays on the screen";
        run = session.runNotify({spacedRun.photo});
        EXPECT_EQ(run.exitStatus, spacedRun.status) << run;
        EXPECT_EQ(session.notificationsOfLastRun(),
                  std::vector<Notification>{spacedRun.notification});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, OnTheDesktopsServer,
    ::testing::Values(DesktopCase{"Plasma", DesktopNotifySession::Desktop::plasma},
                      DesktopCase{"GnomeShell", DesktopNotifySession::Desktop::gnomeShell}),
    [](const ::testing::TestParamInfo<DesktopCase>& info) { return info.param.name; });

} // namespace
