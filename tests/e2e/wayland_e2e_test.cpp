// shotnote in a Wayland session: the real binary, a real compositor (sway, headless) and
// wl-paste as an independent client that reads the clipboard back. Debian's sway offers
// wlroots' data-control protocol, which shotnote speaks itself.
#include "fixtures.h"
#include "process.h"
#include "process_inspection.h"
#include "run_outcomes.h"
#include "sway_server.h"
#include "wayland_clipboard.h"
#include "x_clipboard.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace testsupport;

const std::string canonLine = "Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1";
const std::string seedText = "text that was there before";

// How long an asynchronous consequence (a holder leaving, a watcher storing an entry) may take
// before the test calls it missing. Healthy runs settle in milliseconds.
constexpr auto settleLimit = std::chrono::seconds(5);

// Everything a run waits for from the compositor comes out of this budget; starting shotnote
// and its exit on a loaded machine take at most the margin.
constexpr double waylandBudgetSeconds = 1.0;
constexpr double budgetMarginSeconds = 2.0;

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

    // The shotnote processes that serve this compositor's clipboard: tests run side by side,
    // each with a compositor of its own, so holders of other compositors are not counted.
    std::vector<pid_t> holders() const {
        std::vector<pid_t> ours;
        for (const pid_t pid : livePidsOfBinary(SHOTNOTE_BINARY)) {
            if (environmentValueOf(pid, "XDG_RUNTIME_DIR") == compositor_->runtimeFolder()) {
                ours.push_back(pid);
            }
        }
        return ours;
    }

    fixtures::TempDir folder_;
    std::unique_ptr<SwayServer> compositor_;
    std::string canonPhoto_;
};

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

TEST_F(ShotnoteOnSway, AnUnreachableCompositorIsReportedAndLeavesTheClipboardAlone) {
    seed();

    const RunResult run = runShotnote({canonPhoto_}, {"WAYLAND_DISPLAY=wayland-nobody-serves"});

    EXPECT_TRUE(failedWith(run, "Cannot open the clipboard: cannot connect to the Wayland "
                                "compositor: No such file or directory"));
    EXPECT_EQ(clipboard(), (ClipboardRead{0, seedText}));
}

// With no wl-copy installed, shotnote speaks the compositor's data-control protocol itself:
// the standard one where the compositor announces it, else wlroots' (Debian 12's sway offers
// only that one). The line is offered in the text types that X11 programs ask for too, and
// stays pasteable after the run. The library's own trace (WAYLAND_DEBUG) shows the globals
// announced and the protocol spoken.
TEST_F(ShotnoteOnSway, SpeaksDataControlItselfAndTheLineStaysAfterTheRun) {
    seed();

    const RunResult run = runShotnote({canonPhoto_}, {pathWithoutWlCopy(), "WAYLAND_DEBUG=1"});

    EXPECT_TRUE(publishedQuietly(run));
    const bool extAnnounced = run.err.find("\"ext_data_control_manager_v1\"") != std::string::npos;
    const std::string spoken = extAnnounced ? "ext_data_control" : "zwlr_data_control";
    const std::string other = extAnnounced ? "zwlr_data_control" : "ext_data_control";
    // The trace names an object as interface@id up to libwayland 1.22, interface#id since.
    EXPECT_NE(run.err.find(spoken + "_device_v1"), std::string::npos) << run;
    EXPECT_NE(run.err.find(".set_selection(" + spoken + "_source_v1"), std::string::npos) << run;
    EXPECT_EQ(run.err.find("-> " + other), std::string::npos) << run;
    EXPECT_EQ(clipboard(), (ClipboardRead{0, canonLine}));
    const ClipboardRead types = waylandClipboardTypes(compositor_->clientEnvironment());
    for (const char* type :
         {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "STRING", "TEXT"}) {
        EXPECT_NE(types.text.find(std::string(type) + "\n"), std::string::npos)
            << type << " is not offered: " << types;
    }
    EXPECT_EQ(holders().size(), 1u) << "one detached process must keep the selection";
}

// One holder at a time: a newer line replaces the older one's holder, and another program's
// copy ends the last.
TEST_F(ShotnoteOnSway, TheHolderLeavesWhenAnotherClientCopies) {
    for (int runNumber = 1; runNumber <= 2; ++runNumber) {
        ASSERT_TRUE(publishedQuietly(runShotnote({canonPhoto_}, {pathWithoutWlCopy()})));
        EXPECT_TRUE(waitUntil([&] { return holders().size() == 1; }, settleLimit))
            << holders().size() << " holders alive after run " << runNumber;
    }

    seed();

    EXPECT_TRUE(waitUntil([&] { return holders().empty(); }, settleLimit))
        << holders().size() << " holder(s) left after another program copied";
    EXPECT_EQ(clipboard(), (ClipboardRead{0, seedText}));
}

// A clipboard manager on Wayland watches the selection through data-control, as cliphist does
// with `wl-paste --type text --watch cliphist store`: here the stored entries go to a file, one
// a line. Each run must reach it as one entry.
TEST_F(ShotnoteOnSway, AClipboardWatcherStoresTheLineOncePerRun) {
    const std::string history = folder_.path("history");
    seed();
    SpawnOptions options;
    options.environment = compositor_->clientEnvironment();
    ChildProcess watcher({"wl-paste", "--type", "text", "--watch", "sh", "-c",
                          "cat >> \"$0\" && echo >> \"$0\"", history},
                         options);
    const auto entries = [&] {
        std::ifstream file(history);
        std::vector<std::string> stored;
        for (std::string line; std::getline(file, line);) {
            stored.push_back(line);
        }
        return stored;
    };
    ASSERT_TRUE(waitUntil([&] { return entries().size() == 1; }, settleLimit));

    for (int runNumber = 1; runNumber <= 2; ++runNumber) {
        ASSERT_TRUE(publishedQuietly(runShotnote({canonPhoto_}, {pathWithoutWlCopy()})));
    }
    // The watcher learns of selections in the order they were set: once another program's
    // copy is stored, so is everything before it.
    seedWaylandClipboard(compositor_->clientEnvironment(), "copied afterwards");
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::vector<std::string> stored = entries();
            return std::find(stored.begin(), stored.end(), "copied afterwards") != stored.end();
        },
        settleLimit));

    const std::vector<std::string> stored = entries();
    EXPECT_EQ(std::count(stored.begin(), stored.end(), canonLine), 2)
        << ::testing::PrintToString(stored);
    EXPECT_EQ(stored.size(), 4u) << ::testing::PrintToString(stored);
}

// A compositor stopped with SIGSTOP takes the connection in its kernel queue and answers only
// once it is continued: by then the run has ended, and the compositor finds nothing of it to
// act on.
TEST_F(ShotnoteOnSway, AStoppedCompositorEndsTheRunAtTheBudgetAndKeepsItsClipboard) {
    seed();
    compositor_->pause();

    const RunResult run = runShotnote({canonPhoto_}, {pathWithoutWlCopy()});
    const std::vector<pid_t> leftWhileStopped = holders();
    compositor_->resume();

    EXPECT_TRUE(failedWith(run, "Cannot open the clipboard: the Wayland compositor did not "
                                "answer within 1 s"));
    EXPECT_GE(run.elapsedSeconds, waylandBudgetSeconds) << run;
    EXPECT_LT(run.elapsedSeconds, waylandBudgetSeconds + budgetMarginSeconds) << run;
    EXPECT_TRUE(leftWhileStopped.empty());
    EXPECT_EQ(clipboard(), (ClipboardRead{0, seedText}));
    EXPECT_TRUE(holders().empty());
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

// Where the compositor offers data control, the Wayland clipboard takes the line, with wl-copy
// installed or not, and the X selection is left alone.
TEST_F(ShotnoteOnSwayWithXwayland, TheWaylandClipboardTakesTheLineWithOrWithoutWlCopy) {
    for (const std::string& path :
         {"PATH=" + std::string(std::getenv("PATH")), pathWithoutWlCopy()}) {
        seed();

        const RunResult run = runShotnote({canonPhoto_}, {path, xServer_->displayVariable()});

        EXPECT_TRUE(publishedQuietly(run)) << path;
        EXPECT_EQ(clipboard(), (ClipboardRead{0, canonLine})) << path;
        EXPECT_EQ(selectionOwner(xServer_->display()), static_cast<xcb_window_t>(XCB_WINDOW_NONE))
            << path;
    }
}

} // namespace
