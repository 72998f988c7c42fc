// What shotnote does alike on every platform, each case written once and run on each: the
// line for the options and patterns, the longest line, paths, failures, the usage text and the
// photo left as it was. A platform's session starts the program there and pastes with programs
// of that platform; only what really differs between platforms (how the program names a path,
// how it ends a line) comes from the session. macOS itself cannot be had here: its clipboard
// layer runs in a Linux build of the program, with a stand-in for pbcopy.
#include "fixtures.h"
#include "on_every_platform.h"
#include "platform_session.h"
#include "test_photos.h"
#include "usage_parameters.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace testsupport;

const std::string canonLine = "Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1";
// With a letter beyond ASCII, so that a clipboard that lost the text's encoding shows it.
const std::string seedText = "text that was there before \xE2\x9C\x93";

const Platform<PlatformSession> x11{"X11", startX11Session, SHOTNOTE_BINARY};
const Platform<PlatformSession> wayland{"Wayland", startWaylandSession, SHOTNOTE_BINARY};
const Platform<PlatformSession> windows{"Windows", startWindowsSession, SHOTNOTE_WINDOWS_BINARY};
// The macOS clipboard layer in a Linux build, its pbcopy a stand-in that keeps the pasteboard.
const Platform<PlatformSession> macosLayer{"MacOSLayer", startMacOSLayerSession,
                                           SHOTNOTE_MACOS_LAYER_BINARY};

// Each table runs on every platform.
#define ON_EVERY_PLATFORM(suite, cases)                                                            \
    ON_PLATFORM(X11, x11, suite, cases);                                                           \
    ON_PLATFORM(Wayland, wayland, suite, cases);                                                   \
    ON_PLATFORM(Windows, windows, suite, cases);                                                   \
    ON_PLATFORM(MacOSLayer, macosLayer, suite, cases)

// A table of shotnote's runs, with the photos made in the test's folder.
template <typename Case> class ShotnoteRuns : public OnEveryPlatform<PlatformSession, Case> {
protected:
    // Makes the photo in this test's folder and returns its path on this machine.
    std::string photo(Photo kind, const std::string& name = "photo.jpg") const {
        const std::string path = this->folder_.path(name);
        makePhoto(kind, path);
        return path;
    }

    // The run prints nothing, ends with status 0 and leaves `line` on the clipboard.
    void expectLine(const std::vector<std::string>& arguments, const std::string& line) const {
        if (!this->seedClipboard(seedText)) {
            return;
        }
        const RunResult run = this->session().runShotnote(arguments);
        EXPECT_TRUE(run.exited && run.exitStatus == 0 && run.out.empty() && run.err.empty())
            << "expected a quiet success, saw " << run;
        EXPECT_EQ(this->session().readClipboard(), (ClipboardRead{0, line}));
    }

    // The run prints the one line "Error '<message>'", ends with status 255 and leaves the
    // clipboard as it was.
    void expectFailure(const std::vector<std::string>& arguments, const std::string& message,
                       MeetsALimit limit = MeetsALimit::No) const {
        if (!this->seedClipboard(seedText)) {
            return;
        }
        const RunResult run = this->session().runShotnote(arguments, limit);
        EXPECT_TRUE(run.exited && run.exitStatus == 255) << run;
        EXPECT_EQ(run.out, "Error '" + message + "'" + this->session().lineEnd()) << run;
        EXPECT_EQ(this->session().readClipboard(), (ClipboardRead{0, seedText}));
    }
};

// ---------------------------------------------------------------------------------------------
// The line: what each option and letter puts on the clipboard.

struct LineCase {
    const char* name;
    Photo photo;
    std::vector<std::string> options;
    std::string line;
};

void PrintTo(const LineCase& lineCase, std::ostream* stream) {
    *stream << lineCase.name;
}

class TheLine : public ShotnoteRuns<LineCase> {};

TEST_P(TheLine, ReachesTheClipboard) {
    std::vector<std::string> arguments = testCase().options;
    arguments.push_back(session().programPath(photo(testCase().photo)));
    expectLine(arguments, testCase().line);
}

const std::string a253(253, 'a');
const std::string a254(254, 'a');
const std::string x203(203, 'x');
const std::string x204(204, 'x');

ON_EVERY_PLATFORM(
    TheLine, ::testing::Values(
                 LineCase{"Default", Photo::Canon, {}, canonLine},
                 LineCase{"FromPng", Photo::CanonPng, {}, canonLine},
                 LineCase{"FromXmpSidecar", Photo::CanonXmpSidecar, {}, canonLine},
                 LineCase{"LowerCaseLetters", Photo::Canon, {"-pat", "mf"}, "Canon EOS 40D | F7.1"},
                 LineCase{"AllTextOptions",
                          Photo::Canon,
                          {"-pre", "[", "-post", "]", "-sep", "/", "-pat", "FI"},
                          "[F7.1 / ISO 100]"},
                 LineCase{"EmptySeparatorKeepsItsBlanks",
                          Photo::Canon,
                          {"-sep", "", "-pat", "EL"},
                          "1/160 s  135.0 mm"},
                 LineCase{"EmptyPatternGivesPreAndPost",
                          Photo::Canon,
                          {"-pre", "<", "-post", ">", "-pat", ""},
                          "<>"},
                 // The clipboard is replaced even by an empty text.
                 LineCase{"EmptyLine", Photo::Canon, {"-pat", ""}, ""},
                 LineCase{"RepeatedLetter",
                          Photo::Canon,
                          {"-pat", "MM", "-sep", "+"},
                          "Canon EOS 40D + Canon EOS 40D"},
                 LineCase{"NonAsciiPrefix",
                          Photo::Canon,
                          {"-pre", "\xC2\xBB ", "-pat", "L"},
                          "\xC2\xBB 135.0 mm"},
                 // ©, →, ✓: two and three bytes in UTF-8, one UTF-16 unit each.
                 LineCase{"NonAsciiFramingTexts",
                          Photo::Canon,
                          {"-pre", "\xC2\xA9 ", "-post", " \xE2\x9C\x93", "-sep", "\xE2\x86\x92",
                           "-pat", "IEF"},
                          "\xC2\xA9 ISO 100 \xE2\x86\x92 1/160 s \xE2\x86\x92 F7.1 \xE2\x9C\x93"},
                 // Some clipboards get the line as a program's argument: one that looks like an
                 // option, or has blanks at its ends, must still arrive as it is.
                 LineCase{"LooksLikeAnOption",
                          Photo::Canon,
                          {"-pre", "--type image/png ", "-post", " ", "-pat", "i"},
                          "--type image/png ISO 100 "}));

// ---------------------------------------------------------------------------------------------
// The longest line: 255 characters arrive whole, and a cut never splits a letter.

class TheLongestLine : public ShotnoteRuns<LineCase> {};

TEST_P(TheLongestLine, ArrivesWholeUpTo255Characters) {
    std::vector<std::string> arguments = testCase().options;
    arguments.push_back(session().programPath(photo(testCase().photo)));
    expectLine(arguments, testCase().line);
}

ON_EVERY_PLATFORM(
    TheLongestLine,
    ::testing::Values(
        LineCase{"PrefixBeyondTheLimit",
                 Photo::Canon,
                 {"-pre", std::string(300, 'a'), "-pat", ""},
                 std::string(255, 'a')},
        // 204 letters before the 51 of the line: 255, all of them on the clipboard.
        LineCase{"LineOf255Characters", Photo::Canon, {"-pre", x204}, x204 + canonLine},
        // A letter that only partly fits is left out whole, in a value as in the line, so the
        // clipboard always holds well-formed UTF-8; and nothing follows text left out.
        LineCase{"TwoByteLetterAcrossTheLimit",
                 Photo::Canon,
                 {"-pre", a254 + "\xC3\xA9", "-pat", "M"},
                 a254},
        LineCase{"ThreeByteLettersAcrossTheLimit",
                 Photo::Canon,
                 {"-pre", a253, "-post", "\xE6\x97\xA5\xE6\x9C\xAC", "-pat", ""},
                 a253},
        // One byte short of a whole euro sign after the line.
        LineCase{"LetterAfterTheLineAcrossTheLimit",
                 Photo::Canon,
                 {"-pre", x203, "-post", "\xE2\x82\xAC"},
                 x203 + canonLine}));

// ---------------------------------------------------------------------------------------------
// Paths: non-ASCII letters, longer than 255 bytes, and beyond Windows' MAX_PATH of 260 UTF-16
// characters. The photo there is read, and a missing one is named whole in the message.

struct PathCase {
    const char* name;
    // The folders below the test's folder, outermost first, and the photo's name.
    std::vector<std::string> folders;
    std::string fileName;
};

void PrintTo(const PathCase& pathCase, std::ostream* stream) {
    *stream << pathCase.name;
}

class PhotoPaths : public ShotnoteRuns<PathCase> {

protected:
    // Makes the folders of the case and returns the deepest.
    std::string makeFolders() const {
        std::string folder = folder_.root();
        for (const std::string& name : testCase().folders) {
            folder += "/" + name;
            if (::mkdir(folder.c_str(), 0755) != 0) {
                throw std::runtime_error("cannot make " + folder);
            }
        }
        return folder;
    }
};

TEST_P(PhotoPaths, AreUsedWhole) {
    const std::string folder = makeFolders();
    const std::string photo = folder + "/" + testCase().fileName;
    makePhoto(Photo::Canon, photo);
    expectLine({session().programPath(photo)}, canonLine);

    const std::string missing = session().programPath(folder + "/missing\xE2\x82\xAC.jpg");
    expectFailure({missing},
                  missing +
                      ": Failed to open the data source: No such file or directory (errno = 2)");
}

// 写真フォルダ: 18 bytes of UTF-8 for 6 letters, as synced folders and export trees name them.
const std::string photoFolder =
    "\xE5\x86\x99\xE7\x9C\x9F\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80";

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

ON_EVERY_PLATFORM(
    PhotoPaths,
    ::testing::Values(
        // Jośé日本/ph€to.jpg
        PathCase{"NonAsciiLetters",
                 {"Jo\xC5\x9B\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC"},
                 "ph\xE2\x82\xACto.jpg"},
        // Seventeen folders of 18 bytes: over 300 bytes, under MAX_PATH.
        PathCase{"LongerThan255Bytes", std::vector<std::string>(17, photoFolder),
                 "Jo\xC5\x9B\xC3\xA9 canon.jpg"},
        // Five folders of 60 CJK letters (写真): over 900 bytes and 300 UTF-16 characters.
        PathCase{"BeyondMaxPath",
                 std::vector<std::string>(5, repeated("\xE5\x86\x99\xE7\x9C\x9F", 30)),
                 "ph\xE2\x82\xACto.jpg"}));

// ---------------------------------------------------------------------------------------------
// Failures: one "Error '...'" line, status 255, and the clipboard as it was.

struct FailureCase {
    const char* name;
    Photo photo;
    std::vector<std::string> options;
    // "{path}" stands for the photo's path as the program names it.
    std::string message;
};

void PrintTo(const FailureCase& failure, std::ostream* stream) {
    *stream << failure.name;
}

class FailedRuns : public ShotnoteRuns<FailureCase> {};

TEST_P(FailedRuns, ReportOneErrorLineAndLeaveTheClipboardAlone) {
    const std::string path = session().programPath(photo(testCase().photo));
    std::vector<std::string> arguments = testCase().options;
    arguments.push_back(path);
    expectFailure(arguments, filledIn(testCase().message, {{"{path}", path}}));
}

const std::string noExif = "{path}: No Exif data found in the file";
const std::string video = "{path}: The file is a video, not a photo";
const std::string videoInside =
    "{path}: The file carries a video where a photo's metadata should be";

ON_EVERY_PLATFORM(
    FailedRuns,
    ::testing::Values(
        FailureCase{
            "LetterOutsidePattern", Photo::Canon, {"-pat", "MIx"}, "Invalin character in pattern."},
        FailureCase{"UnknownLetterAfterKnownOnes",
                    Photo::Canon,
                    {"-pat", "MQ"},
                    "Invalin character in pattern."},
        FailureCase{"JpegWithoutExif", Photo::JpegWithoutExif, {}, noExif},
        // The photo is opened and checked for Exif before the first letter is looked at.
        FailureCase{
            "NoExifReportedBeforeABadLetter", Photo::JpegWithoutExif, {"-pat", "X"}, noExif},
        FailureCase{"BmpCarriesNoExif", Photo::Bmp, {}, noExif},
        FailureCase{"IsoAbsentForDefaultPattern", Photo::CanonWithoutIso, {}, "Value not set"},
        FailureCase{"ModelAbsentForLowerCaseLetter",
                    Photo::CanonWithoutModel,
                    {"-pat", "m"},
                    "Value not set"},
        FailureCase{"EmptyFile", Photo::EmptyFile, {}, "Failed to read input data"},
        FailureCase{"UnknownContent",
                    Photo::TextFile,
                    {},
                    "{path}: The file contains data of an unknown image type"},
        // The library's type probes fail on a file shorter than the headers they look for: the
        // one that fails first finds corrupted metadata, on the 0.27 line (Debian 12's, and the
        // one of the Windows and macOS builds) as on 0.28 (Debian 13's).
        FailureCase{"TinyUnknownContent", Photo::TinyTextFile, {}, "corrupted image metadata"},
        FailureCase{
            "MissingFile",
            Photo::Missing,
            {},
            "{path}: Failed to open the data source: No such file or directory (errno = 2)"},
        FailureCase{"CutInsideExifBlock", Photo::CutInsideExif, {}, "Failed to read image data"},
        FailureCase{"Mp4Movie", Photo::Mp4Movie, {}, video},
        FailureCase{"AviMovie", Photo::AviMovie, {}, video},
        FailureCase{"MovieThatCorruptedTheReadersHeap", Photo::HeapCorruptingMovie, {}, video},
        FailureCase{"MovieThatSentTheReaderIntoALoop", Photo::LoopingMovie, {}, video},
        FailureCase{
            "PhotoWithALoopingMovieInside", Photo::PgfWithLoopingMovieInside, {}, videoInside},
        FailureCase{
            "RawWithALoopingMoviePreview", Photo::RawWithLoopingMoviePreview, {}, videoInside}));

// ---------------------------------------------------------------------------------------------
// Runs as a whole: the usage text, and the photo that no run changes.

struct RunCase {
    const char* name;
};

void PrintTo(const RunCase& runCase, std::ostream* stream) {
    *stream << runCase.name;
}

class WholeRuns : public ShotnoteRuns<RunCase> {};

TEST_P(WholeRuns, WithoutArgumentsPrintTheUsageAndLeaveTheClipboardAlone) {
    if (!seedClipboard(seedText)) {
        return;
    }

    const RunResult run = session().runShotnote({});

    std::vector<std::string> usage = {
        "This application will extract the EXIF information of a",
        "JPEG image and copy it to the system clipboard.",
        "",
        "Usage: " + session().programPath(platform().program) + " [optional parameters] file",
        "",
    };
    usage.insert(usage.end(), usageParameterLines.begin(), usageParameterLines.end());
    std::string expected;
    for (const std::string& line : usage) {
        expected += line + session().lineEnd();
    }
    EXPECT_TRUE(run.exited && run.exitStatus == 1) << run;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(session().readClipboard(), (ClipboardRead{0, seedText}));
}

TEST_P(WholeRuns, LeaveThePhotoBytesUnchanged) {
    const std::string path = photo(Photo::Canon);
    const std::string before = fixtures::readFileBytes(path);

    expectLine({session().programPath(path)}, canonLine);
    expectFailure({"-pat", "MQ", session().programPath(path)}, "Invalin character in pattern.");

    EXPECT_TRUE(fixtures::readFileBytes(path) == before) << "the photo was rewritten";
}

// A read that never returns, whatever the reason, ends at the read's budget with the error line
// that names it; the process ends with it, the stuck read included. The run is the tests' copy,
// whose budget is shorter; shipped_limits_test.cpp sees the 10 s of the program that ships.
TEST_P(WholeRuns, EndAReadThatNeverReturnsAtItsBudget) {
    const std::string photo = session().stalledPhoto(folder_.root());
    expectFailure({photo}, readTooLongInTheCopies(photo), MeetsALimit::Yes);
}

ON_EVERY_PLATFORM(WholeRuns, ::testing::Values(RunCase{"Run"}));

} // namespace
