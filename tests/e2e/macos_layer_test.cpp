// What only the macOS clipboard layer does, run on Linux with a stand-in for pbcopy: how it
// starts pbcopy, the locale it gives it, the lines it refuses, and a pbcopy that fails or
// hangs. The behaviours every platform shares run in every_platform_test, on this layer too.
#include "fixtures.h"
#include "pbcopy_stand_in.h"
#include "process.h"
#include "process_inspection.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace testsupport;

const std::string canonLine = "Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1";
const std::string seedText = "text that was there before \xE2\x9C\x93";

class MacOSLayer : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::makeFixtureJpeg(photo_, fixtures::canonExif());
        standIn_.seedPasteboard(seedText);
    }

    // The run ends with status 255 and the one line "Error '<message>'", and the pasteboard
    // keeps what it held.
    void expectFailure(const RunResult& run, const std::string& message) const {
        EXPECT_TRUE(run.exited && run.exitStatus == 255) << run;
        EXPECT_EQ(run.out, "Error '" + message + "'\n") << run;
        EXPECT_EQ(standIn_.pasteboard(), seedText);
    }

    fixtures::TempDir folder_;
    const std::string photo_ = folder_.path("photo.jpg");
    PbcopyStandIn standIn_;
};

// ---------------------------------------------------------------------------------------------
// pbcopy takes the encoding of its input from the locale, and a program started from Finder,
// launchd or cron often has none. Whatever the caller's locale, pbcopy gets a UTF-8 one, and
// the rest of the caller's environment as it was.

struct LocaleCase {
    const char* name;
    EnvironmentChanges callerLocale;
};

void PrintTo(const LocaleCase& localeCase, std::ostream* stream) {
    *stream << localeCase.name;
}

class PbcopyLocale : public MacOSLayer, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(PbcopyLocale, IsUtf8WhateverTheCallersAndTheRestIsKept) {
    EnvironmentChanges caller{"LANG",        "LANGUAGE",
                              "LC_ALL",      "LC_CTYPE",
                              "LC_MESSAGES", "SHOTNOTE_TEST_MARK=kept as it was \xE2\x9C\x93"};
    caller.insert(caller.end(), GetParam().callerLocale.begin(), GetParam().callerLocale.end());

    // © before the model: two bytes in UTF-8, which another encoding would read as two letters.
    const RunResult run = standIn_.runShotnote({"-pre", "\xC2\xA9 ", "-pat", "M", photo_}, caller);

    EXPECT_TRUE(run.exited && run.exitStatus == 0 && run.out.empty() && run.err.empty()) << run;
    EXPECT_EQ(standIn_.pasteboard(), "\xC2\xA9 Canon EOS 40D");
    // The system's own pbcopy by its path, with nothing but the line on standard input.
    EXPECT_EQ(standIn_.arguments(), std::vector<std::string>{PbcopyStandIn::program()});
    EXPECT_EQ(standIn_.input(), "\xC2\xA9 Canon EOS 40D");

    caller.insert(caller.begin(), standIn_.folderVariable());
    std::vector<std::string> expected = environmentWith(caller);
    expected.erase(
        std::remove_if(expected.begin(), expected.end(),
                       [](const std::string& entry) { return entry.rfind("LC_ALL=", 0) == 0; }),
        expected.end());
    expected.push_back("LC_ALL=en_US.UTF-8");
    std::vector<std::string> received = standIn_.environment().value_or(std::vector<std::string>{});
    std::sort(expected.begin(), expected.end());
    std::sort(received.begin(), received.end());
    std::vector<std::string> missing, added;
    std::set_difference(expected.begin(), expected.end(), received.begin(), received.end(),
                        std::back_inserter(missing));
    std::set_difference(received.begin(), received.end(), expected.begin(), expected.end(),
                        std::back_inserter(added));
    EXPECT_TRUE(missing.empty() && added.empty())
        << "pbcopy's environment lacks " << ::testing::PrintToString(missing) << " and has "
        << ::testing::PrintToString(added) << " besides the caller's";
}

INSTANTIATE_TEST_SUITE_P(
    Callers, PbcopyLocale,
    ::testing::Values(
        // As launchd starts a program that Finder opens.
        LocaleCase{"WithoutLocale", {}}, LocaleCase{"CLocale", {"LANG=C"}},
        LocaleCase{"LatinOneCtype", {"LANG=en_US.UTF-8", "LC_CTYPE=de_DE.ISO8859-1"}},
        // LC_ALL outranks the others: the caller's own is replaced, not joined by a second.
        LocaleCase{"PosixLcAll", {"LC_ALL=POSIX", "LANG=fr_FR.UTF-8"}},
        LocaleCase{"Utf8Already", {"LANG=ja_JP.UTF-8"}}),
    [](const ::testing::TestParamInfo<LocaleCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// pbcopy places a text that begins with an RTF or EPS header as rich text or PostScript, so the
// pasteboard would hold no text to paste. Such a line, which only -pre can start, is refused
// before pbcopy runs; the same characters anywhere else are text like any other.

struct HeaderCase {
    const char* name;
    std::string pre;
    // The reason the line is refused, or empty when it reaches the pasteboard.
    std::string refusal;
};

void PrintTo(const HeaderCase& headerCase, std::ostream* stream) {
    *stream << headerCase.name;
}

class LineHeader : public MacOSLayer, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(LineHeader, RefusedOnlyWherePbcopyWouldTakeTheLineForAnotherType) {
    const RunResult run = standIn_.runShotnote({"-pre", GetParam().pre, "-pat", "F", photo_});

    if (GetParam().refusal.empty()) {
        EXPECT_TRUE(run.exited && run.exitStatus == 0 && run.out.empty()) << run;
        EXPECT_EQ(standIn_.pasteboard(), GetParam().pre + "F7.1");
    } else {
        expectFailure(run, "Cannot place the text on the clipboard: " + GetParam().refusal);
        EXPECT_EQ(standIn_.input(), std::nullopt) << "pbcopy ran";
    }
}

const std::string rtfRefusal = "pbcopy would take a line that begins with {\\rtf for rich text";
const std::string epsRefusal = "pbcopy would take a line that begins with %! for PostScript";

INSTANTIATE_TEST_SUITE_P(
    Starts, LineHeader,
    ::testing::Values(HeaderCase{"Rtf", "{\\rtf1\\ansi ", rtfRefusal},
                      HeaderCase{"RtfAlone", "{\\rtf", rtfRefusal},
                      HeaderCase{"Eps", "%!PS-Adobe-3.0 EPSF-3.0 ", epsRefusal},
                      HeaderCase{"PostScript", "%!", epsRefusal},
                      HeaderCase{"RtfAfterABlank", " {\\rtf1 ", ""},
                      HeaderCase{"RtfInsideTheLine", "f/8 {\\rtf1 ", ""},
                      HeaderCase{"BraceWithoutRtf", "{\\b ", ""},
                      HeaderCase{"PercentWithoutBang", "%PS ", ""}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// A pbcopy that fails: the run says how it ended and the first line it wrote, and the pasteboard
// keeps what it held.

struct FailureCase {
    const char* name;
    EnvironmentChanges behaviour;
    std::string reason; // after the program's path
};

void PrintTo(const FailureCase& failure, std::ostream* stream) {
    *stream << failure.name;
}

class FailingPbcopy : public MacOSLayer, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailingPbcopy, IsReportedWithItsStatusAndMessage) {
    const RunResult run = standIn_.runShotnote({photo_}, GetParam().behaviour);

    expectFailure(run, "Cannot place the text on the clipboard: " + PbcopyStandIn::program() +
                           GetParam().reason);
    EXPECT_EQ(standIn_.input(), canonLine);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, FailingPbcopy,
    ::testing::Values(
        FailureCase{"StatusAndMessage",
                    {"PBCOPY_STANDIN_STATUS=1",
                     "PBCOPY_STANDIN_ERROR=pbcopy: Could not write to pasteboard\nmore\n"},
                    " failed (exit status 1): pbcopy: Could not write to pasteboard"},
        FailureCase{"StatusAlone", {"PBCOPY_STANDIN_STATUS=3"}, " failed (exit status 3)"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// A pbcopy that never ends, nor what it started: the run ends at the layer's limit of 2 s, with
// everything of pbcopy's ended, and the pasteboard keeps what it held.
TEST_F(MacOSLayer, HangingPbcopyIsEndedAtTheLimitWithEverythingItStarted) {
    const RunResult run = standIn_.runShotnote({photo_}, {"PBCOPY_STANDIN_HANG=1"});

    expectFailure(run, "Cannot place the text on the clipboard: " + PbcopyStandIn::program() +
                           " did not finish within 2 s");
    EXPECT_GE(run.elapsedSeconds, 2.0) << run;
    // Generous for a loaded machine: the layer kills at 2 s and does not wait for more.
    EXPECT_LT(run.elapsedSeconds, 15.0) << run;
    const std::string folder = standIn_.folderVariable();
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
