// shotnote in a Wayland session: the real binary, a real compositor (sway, headless) and
// wl-paste as an independent client that reads the clipboard back.
#include "fixtures.h"
#include "process.h"
#include "sway_server.h"
#include "wayland_clipboard.h"
#include "x_clipboard.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace testsupport;

const std::string canonLine = "Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1";
const std::string seedText = "text that was there before";

class ShotnoteOnSway : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            compositor_ = std::make_unique<SwayServer>();
        } catch (const std::exception& error) {
            FAIL() << "cannot start the compositor for the test: " << error.what();
        }
        canonPhoto_ = folder_.path("canon.jpg");
        fixtures::makeFixtureJpeg(canonPhoto_, fixtures::canonExif());
    }

    // Runs shotnote in this test's Wayland session, with no X display unless `environment`
    // names one; later changes override earlier ones.
    RunResult runShotnote(const std::vector<std::string>& arguments,
                          const EnvironmentChanges& environment = {}) const {
        std::vector<std::string> argv{SHOTNOTE_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        RunOptions options;
        options.environment = compositor_->clientEnvironment();
        options.environment.push_back("DISPLAY");
        options.environment.insert(options.environment.end(), environment.begin(),
                                   environment.end());
        options.timeout = std::chrono::seconds(10);
        return runProcess(argv, options);
    }

    ClipboardRead clipboard() const {
        return readWaylandClipboard(compositor_->clientEnvironment());
    }

    void seed() const { seedWaylandClipboard(compositor_->clientEnvironment(), seedText); }

    // A folder without wl-copy, to stand for a system where wl-clipboard is not installed.
    std::string pathWithoutWlCopy() const { return "PATH=" + folder_.root(); }

    fixtures::TempDir folder_;
    std::unique_ptr<SwayServer> compositor_;
    std::string canonPhoto_;
};

::testing::AssertionResult publishedQuietly(const RunResult& run) {
    if (run.exited && run.exitStatus == 0 && !run.timedOut && run.out.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "expected a quiet success, saw " << run;
}

::testing::AssertionResult failedWith(const RunResult& run, const std::string& message) {
    if (run.exited && run.exitStatus == 255 && run.out == "Error '" + message + "'\n") {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "expected the error '" << message << "', saw " << run;
}

// `out=$(shotnote photo.jpg)` waits until every writer of the pipes is gone: wl-copy's
// background owner must not have inherited them.
TEST_F(ShotnoteOnSway, PublishesTheLineAsPlainTextAndReturnsAtOnce) {
    const RunResult run = runShotnote({canonPhoto_});

    ASSERT_FALSE(run.timedOut) << "the output pipes stayed open after shotnote exited\n" << run;
    EXPECT_TRUE(publishedQuietly(run));
    EXPECT_EQ(clipboard(), (ClipboardRead{0, canonLine}));
    const ClipboardRead types = waylandClipboardTypes(compositor_->clientEnvironment());
    EXPECT_NE(types.text.find("text/plain\n"), std::string::npos) << types;
}

// Ctrl-C in a terminal interrupts the whole foreground process group, such as a script that
// ran shotnote and goes on with other work: the clipboard must outlive it.
TEST_F(ShotnoteOnSway, TheLineOutlivesAnInterruptOfTheScriptThatRanShotnote) {
    RunOptions options;
    options.environment = compositor_->clientEnvironment();
    options.environment.push_back("DISPLAY");
    const RunResult script = runProcess(
        {"sh", "-c", "\"$0\" \"$1\" && kill -INT 0", SHOTNOTE_BINARY, canonPhoto_}, options);

    EXPECT_EQ(script.signal, SIGINT) << script;
    EXPECT_EQ(clipboard(), (ClipboardRead{0, canonLine}));
}

TEST_F(ShotnoteOnSway, FailingWlCopyIsReportedAndLeavesTheClipboardAlone) {
    seed();

    const RunResult run = runShotnote({canonPhoto_}, {"WAYLAND_DISPLAY=wayland-nobody-serves"});

    // The reason is wl-copy's own words, which its releases extend: 2.1 stops after "server",
    // 2.2 adds the system's error text.
    const std::string expectedStart =
        "Error 'Cannot place the text on the clipboard: wl-copy "
        "failed (exit status 1): Failed to connect to a Wayland server";
    EXPECT_EQ(run.exitStatus, 255) << run;
    EXPECT_EQ(run.out.rfind(expectedStart, 0), 0u) << run;
    EXPECT_EQ(run.out.find("'\n"), run.out.size() - 2) << "not one closed line: " << run;
    EXPECT_EQ(clipboard(), (ClipboardRead{0, seedText}));
}

TEST_F(ShotnoteOnSway, WithoutWlCopyOrDisplayNamesWhatIsMissing) {
    seed();

    const RunResult run = runShotnote({canonPhoto_}, {pathWithoutWlCopy()});

    EXPECT_TRUE(failedWith(
        run, "Cannot open the clipboard: wl-copy is not installed and DISPLAY is not set"));
    EXPECT_EQ(clipboard(), (ClipboardRead{0, seedText}));
}

class ShotnoteOnSwayWithXwayland : public ShotnoteOnSway {
protected:
    void SetUp() override {
        ShotnoteOnSway::SetUp();
        try {
            xServer_ = std::make_unique<XvfbServer>();
        } catch (const std::exception& error) {
            FAIL() << "cannot start the X server for the test: " << error.what();
        }
    }

    std::unique_ptr<XvfbServer> xServer_;
};

TEST_F(ShotnoteOnSwayWithXwayland, WithoutWlCopyTheXServerTakesTheLine) {
    seed();

    const RunResult run =
        runShotnote({canonPhoto_}, {pathWithoutWlCopy(), xServer_->displayVariable()});

    EXPECT_TRUE(publishedQuietly(run));
    EXPECT_EQ(readClipboard(xServer_->display()), (ClipboardRead{0, canonLine}));
    EXPECT_EQ(clipboard(), (ClipboardRead{0, seedText}));
}

TEST_F(ShotnoteOnSwayWithXwayland, WithWlCopyTheWaylandClipboardTakesTheLine) {
    const RunResult run = runShotnote({canonPhoto_}, {xServer_->displayVariable()});

    EXPECT_TRUE(publishedQuietly(run));
    EXPECT_EQ(clipboard(), (ClipboardRead{0, canonLine}));
    EXPECT_EQ(selectionOwner(xServer_->display()), static_cast<xcb_window_t>(XCB_WINDOW_NONE));
}

} // namespace
