// What only shotnote-notify's macOS notification does, run on Linux with the stand-ins for
// pbcopy and osascript: how it starts osascript (by its path, the texts after the script as
// the arguments of its run handler, in a UTF-8 locale whatever the caller's), and an osascript
// that fails or hangs, which is reported on standard error and changes nothing else. The
// behaviours every platform shares run in notify_every_platform_test, on these layers too.
#include "fixtures.h"
#include "macos_notify_session.h"
#include "process_inspection.h"
#include "test_photos.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace testsupport;

const std::string canonLine = "Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1";
const std::string seedText = "text that was there before \xE2\x9C\x93";

class MacOSNotification : public ::testing::Test {
protected:
    void SetUp() override {
        makePhoto(Photo::Canon, photo_);
        session_.seedClipboard(seedText);
    }

    fixtures::TempDir folder_;
    const std::string photo_ = folder_.path("ph\xE2\x82\xACto.jpg");
    MacOSLayerNotifySession session_;
};

// The one run of osascript of the last run of the program; a failure of the test otherwise.
OsascriptCall onlyCall(const OsascriptStandIn& osascript) {
    const std::vector<OsascriptCall> calls = osascript.calls();
    EXPECT_EQ(calls.size(), 1u) << "osascript did not run once";
    return calls.empty() ? OsascriptCall{} : calls.back();
}

// ---------------------------------------------------------------------------------------------
// The system's osascript by its path, with a script of its own and the texts after it: first the
// alert sound of a failure, or an empty word, so that no text is read as an option of
// osascript's, then the title and the text. Whatever the caller's locale, osascript gets a UTF-8
// one, and the rest of the caller's environment as it was.

TEST_F(MacOSNotification, OsascriptGetsTheTextsAfterTheScriptInAUtf8Locale) {
    const EnvironmentChanges caller{"LANG", "LC_ALL", "LC_CTYPE=de_DE.ISO8859-1",
                                    "SHOTNOTE_TEST_MARK=kept as it was \xE2\x9C\x93"};
    const RunResult run = session_.runNotifyWith({"-pre", "\xC2\xA9 ", photo_}, caller);

    EXPECT_TRUE(run.exited && run.exitStatus == 0 && run.out.empty() && run.err.empty()) << run;
    const OsascriptCall call = onlyCall(session_.osascript());
    EXPECT_EQ(call.program, OsascriptStandIn::program());
    EXPECT_EQ(call.arguments, (std::vector<std::string>{"", "Copied: ph\xE2\x82\xACto.jpg",
                                                        "\xC2\xA9 " + canonLine}));
    ASSERT_FALSE(call.scriptLines.empty());
    EXPECT_EQ(call.scriptLines.front(), "on run argv");
    EXPECT_EQ(call.scriptLines.back(), "end run");

    EnvironmentChanges expectedChanges = session_.environment();
    expectedChanges.insert(expectedChanges.end(), caller.begin(), caller.end());
    expectedChanges.push_back("LC_ALL=en_US.UTF-8");
    std::vector<std::string> expected = environmentWith(expectedChanges);
    std::vector<std::string> received =
        session_.osascript().environment().value_or(std::vector<std::string>{});
    std::sort(expected.begin(), expected.end());
    std::sort(received.begin(), received.end());
    EXPECT_EQ(received, expected);
}

// A failure names the photo and sounds the alert, whose name comes first.
TEST_F(MacOSNotification, AFailureSoundsTheAlert) {
    const std::string text = folder_.path("notes.jpg");
    makePhoto(Photo::TextFile, text);
    const RunResult run = session_.runNotify({text});

    EXPECT_TRUE(run.exited && run.exitStatus == 255 && run.err.empty()) << run;
    const std::string message = text + ": The file contains data of an unknown image type";
    EXPECT_EQ(onlyCall(session_.osascript()).arguments,
              (std::vector<std::string>{"Basso", "Not a photo: notes.jpg",
                                        "shotnote cannot read this type of file.\n" + message}));
}

// ---------------------------------------------------------------------------------------------
// An osascript that fails or never ends: the line is on the pasteboard all the same, the status
// and standard output are those of a run whose notification was shown, and standard error says
// why none was.

struct FailureCase {
    const char* name;
    EnvironmentChanges behaviour;
    std::string reason; // after the program's path
};

void PrintTo(const FailureCase& failure, std::ostream* stream) {
    *stream << failure.name;
}

class FailingOsascript : public MacOSNotification,
                         public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailingOsascript, IsReportedOnStandardErrorAndChangesNothingElse) {
    const RunResult run = session_.runNotifyWith({photo_}, GetParam().behaviour);

    EXPECT_TRUE(run.exited && run.exitStatus == 0 && run.out.empty()) << run;
    EXPECT_EQ(run.err, session_.notifyProgramName() + ": no notification shown: " +
                           OsascriptStandIn::program() + GetParam().reason + "\n");
    EXPECT_EQ(session_.readClipboard(), (ClipboardRead{0, canonLine}));
    EXPECT_EQ(onlyCall(session_.osascript()).arguments,
              (std::vector<std::string>{"", "Copied: ph\xE2\x82\xACto.jpg", canonLine}));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, FailingOsascript,
    ::testing::Values(
        // As osascript reports a script that macOS refuses to run.
        FailureCase{"StatusAndMessage",
                    {"OSASCRIPT_STANDIN_STATUS=1",
                     "OSASCRIPT_STANDIN_ERROR=0:96: execution error: Not authorized (-1743)\n"},
                    " failed (exit status 1): 0:96: execution error: Not authorized (-1743)"},
        FailureCase{"StatusAlone", {"OSASCRIPT_STANDIN_STATUS=2"}, " failed (exit status 2)"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// An osascript that never ends, nor what it started: the run ends at the limit of 5 s, with
// everything of osascript's ended.
TEST_F(MacOSNotification, HangingOsascriptIsEndedAtTheLimitWithEverythingItStarted) {
    const RunResult run = session_.runNotifyWith({photo_}, {"OSASCRIPT_STANDIN_HANG=1"});

    EXPECT_TRUE(run.exited && run.exitStatus == 0 && run.out.empty()) << run;
    EXPECT_EQ(run.err, session_.notifyProgramName() + ": no notification shown: " +
                           OsascriptStandIn::program() + " did not finish within 5 s\n");
    EXPECT_EQ(session_.readClipboard(), (ClipboardRead{0, canonLine}));
    EXPECT_GE(run.elapsedSeconds, 5.0) << run;
    // Generous for a loaded machine: the run kills at 5 s and does not wait for more.
    EXPECT_LT(run.elapsedSeconds, 20.0) << run;
    const std::string folder = session_.osascript().folderVariable();
    const std::string name = folder.substr(0, folder.find('='));
    const std::string value = folder.substr(folder.find('=') + 1);
    EXPECT_TRUE(waitUntil([&] { return livePidsWithEnvironment(name, value).empty(); },
                          std::chrono::seconds(10)))
        << "a process of the stand-in is still running";
    for (const pid_t pid : livePidsWithEnvironment(name, value)) {
        ::kill(pid, SIGKILL);
    }
}

} // namespace
