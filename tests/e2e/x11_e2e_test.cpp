// shotnote run as a user runs it: the real binary, a real X server (Xvfb) and xclip as an
// independent client that pastes, seeds and takes the CLIPBOARD.
#include "canon_photo_on_xvfb.h"
#include "desktop_clipboard_manager.h"
#include "fixtures.h"
#include "process.h"
#include "process_inspection.h"
#include "run_outcomes.h"
#include "shotnote_on_display.h"
#include "x_clipboard.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace testsupport;

const std::string canonLine = "Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1";
const std::string seedText = "text that was there before";
// "© " in UTF-8, which must reach a paster byte for byte.
const std::string copyrightPrefix = "\xc2\xa9 ";

// How long an asynchronous consequence (a holder leaving, a manager taking the selection)
// may take before the test calls it missing. Healthy runs settle in milliseconds.
constexpr auto settleLimit = std::chrono::seconds(5);

// A run takes some 30 ms whatever clipboard manager runs; one that waited for a manager's answer
// would stall for seconds. The bound only tells the two apart: speed is the benchmark's.
constexpr double noWaitBound = 1.5;

// A process that ended but was not reaped still answers kill(pid, 0), so liveness goes by its
// executable, which a zombie no longer has.
bool isShotnoteRunning(pid_t pid) {
    const std::vector<pid_t> running = livePidsOfBinary(SHOTNOTE_BINARY);
    return std::find(running.begin(), running.end(), pid) != running.end();
}

// A display number nobody serves: neither a lock file nor a socket exists for it.
std::string unservedDisplay() {
    for (int number = 500;; ++number) {
        const std::string suffix = std::to_string(number);
        struct stat entry {};
        if (::stat(("/tmp/.X" + suffix + "-lock").c_str(), &entry) != 0 &&
            ::stat(("/tmp/.X11-unix/X" + suffix).c_str(), &entry) != 0) {
            return ":" + suffix;
        }
    }
}

class ShotnoteOnXvfb : public CanonPhotoOnXvfb {
protected:
    // Runs shotnote against this test's server; later environment changes override DISPLAY.
    RunResult runShotnote(const std::vector<std::string>& arguments,
                          const EnvironmentChanges& environment = {},
                          Seconds timeout = std::chrono::seconds(10)) const {
        return runShotnoteOn(display(), arguments, environment, timeout);
    }

    std::vector<pid_t> holders() const { return holdersOn(display()); }

    ClipboardRead clipboard() const { return readClipboard(display()); }

    bool clipboardShows(const std::string& text) const {
        return clipboard() == ClipboardRead{0, text};
    }
};

// What every successful run shows its caller: status 0, nothing on stdout, and no wait for the
// background holder.
// ---------------------------------------------------------------------------------------------
// Success: the line reaches the clipboard and stays there after shotnote has exited.

TEST_F(ShotnoteOnXvfb, PublishesDefaultLineSilentlyAndKeepsItAfterExit) {
    const RunResult run = runShotnote({canonPhoto_});

    EXPECT_TRUE(publishedQuietly(run));
    EXPECT_EQ(clipboard(), (ClipboardRead{0, canonLine}));
    EXPECT_EQ(holders().size(), 1u) << "one detached process must keep the selection";
}

TEST_F(ShotnoteOnXvfb, OffersTheLineAsTextTargetsAndRefusesOthersWithoutLeaving) {
    EXPECT_TRUE(publishedQuietly(runShotnote({canonPhoto_})));

    const ClipboardRead targets = readClipboardTarget(display(), "TARGETS");
    ASSERT_EQ(targets.status, 0) << targets;
    const std::vector<std::string> textTargets = {"UTF8_STRING", "STRING", "TEXT", "text/plain",
                                                  "text/plain;charset=utf-8"};
    for (const std::string& target : textTargets) {
        EXPECT_NE(targets.text.find(target + "\n"), std::string::npos) << target << targets;
        EXPECT_EQ(readClipboardTarget(display(), target), (ClipboardRead{0, canonLine})) << target;
    }
    // ICCCM's targets that every owner supports.
    for (const std::string target : {"TARGETS", "MULTIPLE", "TIMESTAMP"}) {
        EXPECT_NE(targets.text.find(target + "\n"), std::string::npos) << target << targets;
    }
    // xclip prints the INTEGER of the time the selection was taken in decimal.
    const ClipboardRead timestamp = readClipboardTarget(display(), "TIMESTAMP");
    EXPECT_EQ(timestamp.status, 0) << timestamp;
    EXPECT_GT(std::atol(timestamp.text.c_str()), 0) << timestamp;

    // A paster asking for something the holder cannot give gets a refusal, and the holder
    // goes on serving the next paster.
    EXPECT_NE(readClipboardTarget(display(), "image/png").status, 0);
    EXPECT_EQ(clipboard(), (ClipboardRead{0, canonLine}));
}

// STRING is ISO Latin-1 by definition, while the line is UTF-8: a client that asks for STRING
// gets the line in Latin-1, or a refusal when it has letters beyond Latin-1; UTF8_STRING always
// carries the line as it is.
TEST_F(ShotnoteOnXvfb, StringTargetCarriesTheLineInLatin1) {
    EXPECT_TRUE(publishedQuietly(runShotnote({"-pre", "\xC2\xBB ", "-pat", "M", canonPhoto_})));
    EXPECT_EQ(readClipboardTarget(display(), "UTF8_STRING"),
              (ClipboardRead{0, "\xC2\xBB Canon EOS 40D"}));
    EXPECT_EQ(readClipboardTarget(display(), "STRING"), (ClipboardRead{0, "\xBB Canon EOS 40D"}));

    const std::string japanese = "\xE5\x86\x99\xE7\x9C\x9F "; // 写真
    EXPECT_TRUE(publishedQuietly(runShotnote({"-pre", japanese, "-pat", "M", canonPhoto_})));
    EXPECT_EQ(readClipboardTarget(display(), "UTF8_STRING"),
              (ClipboardRead{0, japanese + "Canon EOS 40D"}));
    EXPECT_NE(readClipboardTarget(display(), "STRING").status, 0);
    const ClipboardRead targets = readClipboardTarget(display(), "TARGETS");
    EXPECT_EQ(targets.text.find("\nSTRING\n"), std::string::npos) << targets;

    // A model name that some camera wrote in Latin-1 is no UTF-8 at all; it passes as it is.
    const std::string photo = folder_.path("latin1-model.jpg");
    Exiv2::ExifData exif = fixtures::canonExif();
    exif["Exif.Image.Model"] = std::string("Cam\xE9ra");
    fixtures::makeFixtureJpeg(photo, exif);
    EXPECT_TRUE(publishedQuietly(runShotnote({"-pat", "M", photo})));
    EXPECT_EQ(readClipboardTarget(display(), "STRING"), (ClipboardRead{0, "Cam\xE9ra"}));
}

// `out=$(shotnote photo.jpg)` waits until every writer of the pipe is gone, so a holder that
// kept the inherited stdout would hang the script until the clipboard changes.
TEST_F(ShotnoteOnXvfb, CapturedOutputEndsAtOnceWhileTheHolderKeepsServing) {
    const RunResult run = runShotnote({canonPhoto_}, {}, std::chrono::seconds(10));

    ASSERT_FALSE(run.timedOut) << "the output pipes stayed open after shotnote exited\n" << run;
    EXPECT_TRUE(publishedQuietly(run));
    EXPECT_EQ(holders().size(), 1u);
    EXPECT_EQ(clipboard(), (ClipboardRead{0, canonLine}));
}

// The holder is the run itself, forked once the selection was taken, so its maps are what the
// run loaded: on X11, no Wayland library (libwayland-client and the libffi it brings).
TEST_F(ShotnoteOnXvfb, RunMapsNoWaylandLibrary) {
    EXPECT_TRUE(publishedQuietly(runShotnote({canonPhoto_})));
    const std::vector<pid_t> running = holders();
    ASSERT_EQ(running.size(), 1u);

    const std::vector<std::string> mapped = mappedFilesOf(running.front());
    const auto maps = [&](const std::string& library) {
        return std::any_of(mapped.begin(), mapped.end(), [&](const std::string& file) {
            return file.find(library) != std::string::npos;
        });
    };
    ASSERT_TRUE(maps("/libxcb.so")) << "not the maps of an X11 run";
    EXPECT_FALSE(maps("/libwayland-"));
    EXPECT_FALSE(maps("/libffi.so"));
}

// ---------------------------------------------------------------------------------------------
// The holder: one detached process per display, gone once the selection is no longer its own.

TEST_F(ShotnoteOnXvfb, HolderLeavesWhenAnotherClientTakesTheClipboard) {
    EXPECT_TRUE(publishedQuietly(runShotnote({canonPhoto_})));
    ASSERT_EQ(holders().size(), 1u);

    seedClipboard(display(), "taken by xclip");

    EXPECT_TRUE(waitUntil([&] { return holders().empty(); }, settleLimit))
        << holders().size() << " holder(s) still running after losing the selection";
    EXPECT_EQ(clipboard(), (ClipboardRead{0, "taken by xclip"}));
}

TEST_F(ShotnoteOnXvfb, HolderLeavesWhenTheServerEnds) {
    EXPECT_TRUE(publishedQuietly(runShotnote({canonPhoto_})));
    const std::vector<pid_t> running = holders();
    ASSERT_EQ(running.size(), 1u);

    server_->stop();

    // The holder learns of it from its connection at once; a second is plenty.
    EXPECT_TRUE(
        waitUntil([&] { return !isShotnoteRunning(running.front()); }, std::chrono::seconds(1)))
        << "holder " << running.front() << " outlived its X server by more than a second";
}

TEST_F(ShotnoteOnXvfb, RepeatedRunsLeaveOneHolderServingTheLatestLine) {
    for (int runNumber = 1; runNumber <= 100; ++runNumber) {
        const std::string line = "run " + std::to_string(runNumber) + ": Canon EOS 40D";
        const RunResult run = runShotnote(
            {"-pre", "run " + std::to_string(runNumber) + ": ", "-pat", "M", canonPhoto_});
        ASSERT_TRUE(publishedQuietly(run)) << "run " << runNumber;
        ASSERT_EQ(clipboard(), (ClipboardRead{0, line})) << "after run " << runNumber;
        // The replaced holder leaves on its own schedule, but leaves.
        ASSERT_TRUE(waitUntil([&] { return holders().size() <= 1; }, settleLimit))
            << holders().size() << " holders alive after run " << runNumber;
    }

    EXPECT_EQ(holders().size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return unreapedZombiesOn(display()).empty(); }, settleLimit))
        << "a process of the test stays a zombie";
}

// ---------------------------------------------------------------------------------------------
// A clipboard manager takes the text over, so nothing of shotnote needs to stay behind.

class ShotnoteWithClipboardManager : public ShotnoteOnXvfb {
protected:
    // Returns once the manager owns CLIPBOARD_MANAGER, so shotnote is sure to find it.
    std::unique_ptr<ChildProcess> startManager(std::vector<std::string> flags = {}) {
        std::vector<std::string> argv{FAKE_CLIPBOARD_MANAGER_BINARY};
        argv.insert(argv.end(), flags.begin(), flags.end());
        SpawnOptions options;
        // Without WAYLAND_DISPLAY, so that a Wayland session around the test run does not
        // take the clipboard away from this X server.
        options.environment = {server_->displayVariable(), "WAYLAND_DISPLAY"};
        options.readableOutput = true;
        auto manager = std::make_unique<ChildProcess>(argv, options);
        const std::optional<std::string> greeting = manager->readLine(std::chrono::seconds(10));
        EXPECT_EQ(greeting, std::optional<std::string>("ready"));
        return manager;
    }
};

struct ManagerCase {
    const char* name;
    std::vector<std::string> flags;
};

void PrintTo(const ManagerCase& managerCase, std::ostream* stream) {
    *stream << managerCase.name;
}

class ShotnoteHandingOver : public ShotnoteWithClipboardManager,
                            public ::testing::WithParamInterface<ManagerCase> {};

TEST_P(ShotnoteHandingOver, EachLineToTheManagerAndLeavesNoHolder) {
    const std::unique_ptr<ChildProcess> manager = startManager(GetParam().flags);

    // The second run takes the CLIPBOARD from the manager itself and hands it back.
    for (const std::string pattern : {"MIELF", "LF"}) {
        const RunResult run = runShotnote({"-pat", pattern, canonPhoto_});
        const std::string line = pattern == "LF" ? "135.0 mm | F7.1" : canonLine;

        EXPECT_TRUE(publishedQuietly(run));
        EXPECT_EQ(manager->readLine(settleLimit), std::optional<std::string>("saved: " + line));
        // The holder conducts the hand-over and leaves once the manager has saved.
        EXPECT_TRUE(waitUntil([&] { return holders().empty(); }, settleLimit))
            << holders().size() << " holder(s) left although the manager saved";
        EXPECT_TRUE(waitUntil([&] { return clipboardShows(line); }, settleLimit))
            << "after the hand-over the clipboard reads " << clipboard();
        // The manager copied every text target, not only the one xclip asks for by default.
        EXPECT_EQ(readClipboardTarget(display(), "STRING"), (ClipboardRead{0, line}));
    }
}

INSTANTIATE_TEST_SUITE_P(Fetching, ShotnoteHandingOver,
                         ::testing::Values(ManagerCase{"ThroughMultiple", {}},
                                           ManagerCase{"OneTargetAtATime", {"--one-by-one"}}),
                         [](const ::testing::TestParamInfo<ManagerCase>& info) {
                             return info.param.name;
                         });

// A manager that owns CLIPBOARD_MANAGER but never answers SAVE_TARGETS, as some do, costs the
// run nothing: the holder keeps the line, and the run returns without waiting for an answer.
TEST_F(ShotnoteWithClipboardManager, KeepsTheLineInTheHolderWhenTheManagerNeverAnswers) {
    const std::unique_ptr<ChildProcess> manager = startManager({"--silent"});

    const RunResult run = runShotnote({canonPhoto_}, {}, std::chrono::seconds(15));

    EXPECT_TRUE(publishedQuietly(run));
    EXPECT_LT(run.elapsedSeconds, noWaitBound) << "the run waited on the silent manager: " << run;
    EXPECT_EQ(clipboard(), (ClipboardRead{0, canonLine}));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(holders().size(), 1u);
    EXPECT_EQ(clipboard(), (ClipboardRead{0, canonLine}));

    // The line is served until another program copies; then the holder leaves.
    seedClipboard(display(), seedText);
    EXPECT_TRUE(waitUntil([&] { return holders().empty(); }, settleLimit))
        << holders().size() << " holder(s) left after another program copied";
}

// The clipboard managers that desktops run, each on a private session bus. Settings daemons
// take the line over and confirm, so no shotnote process stays; a manager that never answers
// and a watcher leave the line with one holder until another program copies.
enum class ManagerOutcome { TakesTheLine, LeavesItToTheHolder };

struct DesktopManagerCase {
    const char* name;
    const ManagerProgram* program;
    ManagerOutcome outcome;
};

void PrintTo(const DesktopManagerCase& managerCase, std::ostream* stream) {
    *stream << managerCase.name;
}

class ShotnoteWithDesktopManager : public ShotnoteOnXvfb,
                                   public ::testing::WithParamInterface<DesktopManagerCase> {
protected:
    void SetUp() override {
        ShotnoteOnXvfb::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        try {
            manager_ = std::make_unique<DesktopClipboardManager>(display(), *GetParam().program);
        } catch (const std::exception& error) {
            FAIL() << "cannot start the clipboard manager: " << error.what();
        }
    }

    std::unique_ptr<DesktopClipboardManager> manager_;
};

TEST_P(ShotnoteWithDesktopManager, LineStaysPasteableUntilAnotherProgramCopies) {
    const bool takesTheLine = GetParam().outcome == ManagerOutcome::TakesTheLine;
    // The second run takes the CLIPBOARD from whoever kept the first line, the manager itself
    // among them.
    for (const std::string pattern : {"MIELF", "LF"}) {
        const std::string line =
            copyrightPrefix + (pattern == "LF" ? "135.0 mm | F7.1" : canonLine);
        const RunResult run = runShotnote({"-pre", copyrightPrefix, "-pat", pattern, canonPhoto_});

        EXPECT_TRUE(publishedQuietly(run)) << pattern;
        EXPECT_LT(run.elapsedSeconds, noWaitBound) << "the run waited on the manager: " << run;
        EXPECT_EQ(clipboard(), (ClipboardRead{0, line})) << "at once, " << pattern;
        if (takesTheLine) {
            EXPECT_TRUE(waitUntil([&] { return holders().empty(); }, settleLimit))
                << holders().size() << " shotnote process(es) left after the manager saved";
            EXPECT_TRUE(
                waitUntil([&] { return selectionOwner(display()) == manager_->managerWindow(); },
                          settleLimit))
                << "the manager does not own the CLIPBOARD after the run with " << pattern;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_EQ(clipboard(), (ClipboardRead{0, line})) << "a second later, " << pattern;
        EXPECT_EQ(holders().size(), takesTheLine ? 0u : 1u) << pattern;
    }
    if (takesTheLine) {
        // The manager saved the text targets that shotnote named, and not shotnote's
        // TIMESTAMP, which would tell a requestor the wrong time of ownership.
        const ClipboardRead targets = readClipboardTarget(display(), "TARGETS");
        EXPECT_EQ(targets.text.find("TIMESTAMP\n"), std::string::npos) << targets;
        for (const std::string target :
             {"UTF8_STRING", "TEXT", "text/plain", "text/plain;charset=utf-8"}) {
            EXPECT_EQ(readClipboardTarget(display(), target),
                      (ClipboardRead{0, copyrightPrefix + "135.0 mm | F7.1"}))
                << target;
        }
        // STRING carries the line in ISO Latin-1, where the sign is one byte.
        EXPECT_EQ(readClipboardTarget(display(), "STRING"),
                  (ClipboardRead{0, "\xa9 135.0 mm | F7.1"}));
    }

    // Another program copies: its text is the clipboard's, and no shotnote process is left.
    seedClipboard(display(), seedText);
    EXPECT_TRUE(waitUntil([&] { return holders().empty(); }, settleLimit))
        << holders().size() << " shotnote process(es) left after another program copied";
    EXPECT_EQ(clipboard(), (ClipboardRead{0, seedText}));
    EXPECT_TRUE(manager_->running());
}

std::string managerCaseName(const ::testing::TestParamInfo<DesktopManagerCase>& info) {
    return info.param.name;
}

// Xfce's settings daemon, which the Debian 13 leg of the tests installs too.
INSTANTIATE_TEST_SUITE_P(Xfce, ShotnoteWithDesktopManager,
                         ::testing::Values(DesktopManagerCase{"SettingsDaemon", &xfceSettingsDaemon,
                                                              ManagerOutcome::TakesTheLine}),
                         managerCaseName);

INSTANTIATE_TEST_SUITE_P(
    OtherDesktops, ShotnoteWithDesktopManager,
    ::testing::Values(
        // Cinnamon's settings daemon, which fetches through one MULTIPLE request and confirms.
        DesktopManagerCase{"CinnamonSettingsDaemon", &cinnamonClipboardDaemon,
                           ManagerOutcome::TakesTheLine},
        // The Xfce panel's manager: owns CLIPBOARD_MANAGER and never answers SAVE_TARGETS.
        DesktopManagerCase{"XfceClipman", &xfceClipman, ManagerOutcome::LeavesItToTheHolder},
        // A watcher: owns no CLIPBOARD_MANAGER and copies each new text into its history.
        DesktopManagerCase{"Diodon", &diodonWatcher, ManagerOutcome::LeavesItToTheHolder}),
    managerCaseName);

// ---------------------------------------------------------------------------------------------
// Failures of the X server: one "Error '...'" line on stdout, status 255, and at once.

struct DisplayFailureCase {
    const char* name;
    // DISPLAY unset; otherwise it names a display that nobody serves.
    bool unset;
};

void PrintTo(const DisplayFailureCase& failure, std::ostream* stream) {
    *stream << failure.name;
}

class ShotnoteWithoutServer : public ShotnoteOnXvfb,
                              public ::testing::WithParamInterface<DisplayFailureCase> {};

TEST_P(ShotnoteWithoutServer, ReportsOneErrorLineAtOnce) {
    seedClipboard(display(), seedText);
    const std::string unserved = unservedDisplay();
    const EnvironmentChanges environment = {GetParam().unset ? std::string("DISPLAY")
                                                             : "DISPLAY=" + unserved};

    const RunResult run = runShotnote({canonPhoto_}, environment);

    EXPECT_TRUE(run.exited && run.exitStatus == 255) << run;
    // A missing or silent X server must not make the run wait.
    EXPECT_LT(run.elapsedSeconds, 2.0) << run;
    EXPECT_EQ(run.out, GetParam().unset
                           ? "Error 'Cannot open the clipboard: DISPLAY is not set'\n"
                           : "Error 'Cannot open the clipboard: cannot connect to the X server " +
                                 unserved + "'\n")
        << run;
    EXPECT_EQ(clipboard(), (ClipboardRead{0, seedText}));
    EXPECT_TRUE(holders().empty());
}

INSTANTIATE_TEST_SUITE_P(Errors, ShotnoteWithoutServer,
                         ::testing::Values(DisplayFailureCase{"NoDisplay", true},
                                           DisplayFailureCase{"DisplayWithoutServer", false}),
                         [](const ::testing::TestParamInfo<DisplayFailureCase>& info) {
                             return info.param.name;
                         });

// A run that fails, or only prints the usage, never touches the selection: its owner stays, and
// no holder starts.
TEST_F(ShotnoteOnXvfb, FailedRunLeavesTheSelectionOwnerAndStartsNoHolder) {
    seedClipboard(display(), seedText);
    const xcb_window_t seedOwner = selectionOwner(display());

    const std::vector<std::pair<std::vector<std::string>, int>> runs = {
        {{"-pat", "MQ", canonPhoto_}, 255},
        {{folder_.path("missing.jpg")}, 255},
        {{}, 1},
    };
    for (const auto& [arguments, status] : runs) {
        const RunResult run = runShotnote(arguments);

        EXPECT_EQ(run.exitStatus, status) << run;
        EXPECT_EQ(selectionOwner(display()), seedOwner) << run;
        EXPECT_TRUE(holders().empty()) << run;
    }
}

} // namespace
