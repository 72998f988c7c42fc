// shotnote on Wayland compositors without a data-control protocol, where wl-copy sets the
// clipboard only with keyboard focus: mutter and GNOME Shell (headless, with a virtual monitor)
// and Weston (headless, no seat). Independent clients read the clipboard back: wl-paste, which
// itself needs keyboard focus, and xclip through Xwayland.
#include "fixtures.h"
#include "gnome_compositor.h"
#include "process.h"
#include "process_inspection.h"
#include "run_outcomes.h"
#include "wayland_clipboard.h"
#include "x_clipboard.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace testsupport;

const std::string canonLine = "Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1";
const std::string seedText = "text that was there before";

// What a user waits at most for wl-copy, and a margin for starting shotnote on a busy machine.
constexpr double copyLimitSeconds = 2.0;
constexpr double startMarginSeconds = 1.0;

// The X route's budget, and the longest that shotnote asks the compositor for its globals. A run
// that waits out both routes gets a wider margin: GNOME Shell and Xwayland share the cores.
constexpr double xBudgetSeconds = 2.0;
constexpr double globalsLimitSeconds = 0.5;
constexpr double bothRoutesLimitSeconds =
    globalsLimitSeconds + xBudgetSeconds + copyLimitSeconds + 2.0;

// A run that cannot work must say so at once, not after the limit.
constexpr double promptSeconds = 1.0;

// How long a change that comes, such as GNOME Shell handing the X selection on to Wayland
// clients once the overview closes, may take: it hands focus about two seconds after that.
constexpr auto settleTime = std::chrono::seconds(5);

const std::string noKeyboardError =
    "Cannot open the clipboard: the Wayland compositor offers no data-control protocol, its "
    "seat has no keyboard to give wl-copy focus with, and DISPLAY is not set";

class WithoutDataControl : public ::testing::Test {
protected:
    void SetUp() override {
        canonPhoto_ = folder_.path("canon.jpg");
        fixtures::makeFixtureJpeg(canonPhoto_, fixtures::canonExif());
    }

    // The run, and every process it starts, carry the test's folder in their environment.
    RunResult runShotnote(const EnvironmentChanges& environment) const {
        RunOptions options;
        options.environment = environment;
        options.environment.push_back(runMark());
        // Well beyond the limit: a run that hangs shows as timedOut, not as a stuck test.
        options.timeout = std::chrono::seconds(20);
        return runProcess({SHOTNOTE_BINARY, canonPhoto_}, options);
    }

    std::string runMark() const { return "SHOTNOTE_TEST_RUN=" + folder_.root(); }

    // True once no process of the runs is left, such as a wl-copy waiting for focus, which
    // could otherwise change the clipboard later.
    bool nothingOfTheRunsLeft() const {
        return waitUntil(
            [&] { return livePidsWithEnvironment("SHOTNOTE_TEST_RUN", folder_.root()).empty(); },
            std::chrono::seconds(5));
    }

    fixtures::TempDir folder_;
    std::string canonPhoto_;
};

std::string xDisplayOf(const EnvironmentChanges& environment) {
    std::string display;
    for (const std::string& change : environment) {
        if (change.rfind("DISPLAY=", 0) == 0) {
            display = change.substr(8);
        }
    }
    return display;
}

// The shotnote processes started on the X display of `environment`.
std::vector<pid_t> shotnotesOn(const EnvironmentChanges& environment) {
    std::vector<pid_t> ours;
    for (const pid_t pid : livePidsOfBinary(SHOTNOTE_BINARY)) {
        if (environmentValueOf(pid, "DISPLAY") == xDisplayOf(environment)) {
            ours.push_back(pid);
        }
    }
    return ours;
}

TEST_F(WithoutDataControl, OnMutterWithoutKeyboardTheErrorComesAtOnceAndNothingIsCopiedLater) {
    GnomeCompositor mutter(GnomeCompositor::Kind::mutter);

    const RunResult run = runShotnote(mutter.clientEnvironment());

    EXPECT_TRUE(failedWith(run, noKeyboardError, promptSeconds));
    // Only a keyboard lets a Wayland client read the clipboard here: it is still empty, and
    // nothing of the run is left to change it once there is one.
    EXPECT_TRUE(nothingOfTheRunsLeft());
    RemoteDesktopKeyboard keyboard(mutter.clientEnvironment());
    EXPECT_NE(readWaylandClipboard(mutter.clientEnvironment()).status, 0)
        << readWaylandClipboard(mutter.clientEnvironment());
}

TEST_F(WithoutDataControl, OnMutterWithAKeyboardWlCopyPublishesTheLineAndItStays) {
    GnomeCompositor mutter(GnomeCompositor::Kind::mutter);
    RemoteDesktopKeyboard keyboard(mutter.clientEnvironment());
    seedWaylandClipboard(mutter.clientEnvironment(), seedText);

    const RunResult run = runShotnote(mutter.clientEnvironment());

    EXPECT_TRUE(publishedQuietly(run, copyLimitSeconds));
    EXPECT_EQ(readWaylandClipboard(mutter.clientEnvironment()), (ClipboardRead{0, canonLine}));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(readWaylandClipboard(mutter.clientEnvironment()), (ClipboardRead{0, canonLine}));
}

TEST_F(WithoutDataControl, OnWestonWithoutSeatTheErrorComesAtOnce) {
    WestonServer weston;

    const RunResult run = runShotnote(weston.clientEnvironment());

    EXPECT_TRUE(failedWith(run,
                           "Cannot open the clipboard: the Wayland compositor offers no "
                           "data-control protocol, it has no seat to give wl-copy focus with, "
                           "and DISPLAY is not set",
                           promptSeconds));
}

// With an X server beside it, the run asks the compositor, which offers neither data control nor
// a seat, and takes the X selection instead. Its holder, the run forked once the selection was
// taken, has loaded libwayland-client for the question, which an X11 run never does.
TEST_F(WithoutDataControl, OnWestonWithAnXServerTheXSelectionTakesTheLine) {
    WestonServer weston;
    XvfbServer xServer;
    EnvironmentChanges environment = weston.clientEnvironment();
    environment.push_back(xServer.displayVariable());

    const RunResult run = runShotnote(environment);

    EXPECT_TRUE(publishedQuietly(run, promptSeconds));
    EXPECT_EQ(readClipboard(xServer.display()), (ClipboardRead{0, canonLine}));
    const std::vector<pid_t> holders = shotnotesOn(environment);
    ASSERT_EQ(holders.size(), 1u);
    const std::vector<std::string> mapped = mappedFilesOf(holders.front());
    EXPECT_TRUE(std::any_of(mapped.begin(), mapped.end(), [](const std::string& file) {
        return file.find("/libwayland-client.so") != std::string::npos;
    }));
}

class OnGnomeShellWithTheOverviewOpen : public WithoutDataControl {
protected:
    void SetUp() override {
        WithoutDataControl::SetUp();
        try {
            shell_ = std::make_unique<GnomeCompositor>(GnomeCompositor::Kind::gnomeShell);
            keyboard_ = std::make_unique<RemoteDesktopKeyboard>(shell_->clientEnvironment());
            // GNOME Shell starts with the overview open, where no client gets focus.
            shell_->setOverviewActive(false);
            seedWaylandClipboard(shell_->clientEnvironment(), seedText);
            shell_->setOverviewActive(true);
        } catch (const std::exception& error) {
            FAIL() << "cannot set up GNOME Shell for the test: " << error.what();
        }
    }

    std::unique_ptr<GnomeCompositor> shell_;
    std::unique_ptr<RemoteDesktopKeyboard> keyboard_;
};

// Without Xwayland only wl-copy is left, and the overview never gives it focus: the run ends at
// the limit, and the wl-copy it started must not take the clipboard once the overview closes.
TEST_F(OnGnomeShellWithTheOverviewOpen, WithoutXwaylandTheRunEndsAtTheLimitAndChangesNothing) {
    const RunResult run = runShotnote(shell_->clientEnvironment());

    EXPECT_TRUE(failedWith(run,
                           "Cannot place the text on the clipboard: the compositor gave wl-copy "
                           "no keyboard focus within 2 s (it offers no data-control protocol), "
                           "and DISPLAY is not set",
                           copyLimitSeconds + startMarginSeconds));
    EXPECT_GE(run.elapsedSeconds, copyLimitSeconds) << run;
    EXPECT_TRUE(nothingOfTheRunsLeft());
    shell_->setOverviewActive(false);
    EXPECT_EQ(readWaylandClipboard(shell_->clientEnvironment()), (ClipboardRead{0, seedText}));
}

// The X selection of Xwayland needs no focus, and GNOME Shell hands it on to Wayland clients.
TEST_F(OnGnomeShellWithTheOverviewOpen, WithXwaylandTheXSelectionTakesTheLineAtOnce) {
    const RunResult run = runShotnote(shell_->xwaylandEnvironment());

    EXPECT_TRUE(publishedQuietly(run, promptSeconds));
    EXPECT_EQ(readClipboardAs(shell_->xwaylandEnvironment()), (ClipboardRead{0, canonLine}));
    shell_->setOverviewActive(false);
    EXPECT_TRUE(waitUntil(
        [&] {
            return readWaylandClipboard(shell_->clientEnvironment()) == ClipboardRead{0, canonLine};
        },
        settleTime))
        << readWaylandClipboard(shell_->clientEnvironment());
    EXPECT_EQ(readClipboardAs(shell_->xwaylandEnvironment()), (ClipboardRead{0, canonLine}));
}

// A stopped Xwayland takes the connection and answers nothing: after the X route's budget the run
// turns to wl-copy, which here gets no focus either. The run ends within both limits, says what
// each route met, and once Xwayland goes on and the overview closes, nothing of it arrives.
TEST_F(OnGnomeShellWithTheOverviewOpen, WithXwaylandStoppedBothRoutesEndInTimeAndChangeNothing) {
    shell_->pauseXwayland();

    const RunResult run = runShotnote(shell_->xwaylandEnvironment());
    const std::vector<pid_t> left = shotnotesOn(shell_->xwaylandEnvironment());
    shell_->resumeXwayland();

    EXPECT_TRUE(failedWith(run,
                           "Cannot place the text on the clipboard: the compositor gave wl-copy "
                           "no keyboard focus within 2 s (it offers no data-control protocol), "
                           "and the X server " +
                               xDisplayOf(shell_->xwaylandEnvironment()) +
                               " did not answer within 2 s",
                           bothRoutesLimitSeconds));
    EXPECT_GE(run.elapsedSeconds, xBudgetSeconds + copyLimitSeconds) << run;
    EXPECT_TRUE(left.empty()) << left.size() << " shotnote processes left";
    EXPECT_TRUE(nothingOfTheRunsLeft());
    shell_->setOverviewActive(false);
    EXPECT_EQ(readWaylandClipboard(shell_->clientEnvironment()), (ClipboardRead{0, seedText}));
    EXPECT_EQ(readClipboardAs(shell_->xwaylandEnvironment()), (ClipboardRead{0, seedText}));
}

// Where wl-copy can have focus, the line reaches Wayland programs at once after the X route's
// budget, and X programs through GNOME Shell once Xwayland goes on.
TEST_F(OnGnomeShellWithTheOverviewOpen,
       WithXwaylandStoppedWlCopyTakesTheLineOnceTheOverviewIsShut) {
    shell_->setOverviewActive(false);
    shell_->pauseXwayland();

    const RunResult run = runShotnote(shell_->xwaylandEnvironment());
    const std::vector<pid_t> left = shotnotesOn(shell_->xwaylandEnvironment());
    EXPECT_EQ(readWaylandClipboard(shell_->clientEnvironment()), (ClipboardRead{0, canonLine}));
    shell_->resumeXwayland();

    EXPECT_TRUE(publishedQuietly(run, bothRoutesLimitSeconds));
    EXPECT_GE(run.elapsedSeconds, xBudgetSeconds) << run;
    EXPECT_TRUE(left.empty()) << left.size() << " shotnote processes left";
    EXPECT_TRUE(waitUntil(
        [&] {
            return readClipboardAs(shell_->xwaylandEnvironment()) == ClipboardRead{0, canonLine};
        },
        settleTime))
        << readClipboardAs(shell_->xwaylandEnvironment());
}

} // namespace
