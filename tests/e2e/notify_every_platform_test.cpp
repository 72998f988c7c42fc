// What shotnote-notify, the program of the file managers' entries, does alike on freedesktop
// desktops, on Windows and on macOS, each case written once and run on each: the line it copies
// and the notification that says so, the failures it shows with the clipboard left alone, and
// the command lines it refuses. A platform's session starts the program there, seeds and reads
// the clipboard with programs of that platform, and reads the notification that its real
// notification server received and shows: dunst on a private session bus and X server,
// Plasma's and GNOME Shell's own servers (read back from the screen through the accessibility
// bus), or the balloon of Wine's notification area. macOS itself cannot be had here: its layers
// run in a Linux build of the program, whose osascript is a stand-in that records the
// notification's arguments. What only one platform does is tested on its own
// (notify_freedesktop_test.cpp, notify_desktops_test.cpp, notify_macos_layer_test.cpp,
// tests/wine/notify_limit_test.sh).
#include "fixtures.h"
#include "notify_session.h"
#include "on_every_platform.h"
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
const std::string nikonLine = "NIKON D850 | ISO 400 | 1/250 s | 50.0 mm | F8";
const std::string markupLine = std::string(markupModel) + " | ISO 100 | 1/160 s | 135.0 mm | F7.1";
const std::string scriptLine = std::string(scriptModel) + " | ISO 100 | 1/160 s | 135.0 mm | F7.1";
// With a letter beyond ASCII, so that a clipboard that lost the text's encoding shows it.
const std::string seedText = "text that was there before \xE2\x9C\x93";
// The summary of a copy of one photo, "{name}" standing for its file name.
const std::string copied = "Copied: {name}";

const Platform<NotifySession> freedesktop{"Freedesktop", startFreedesktopNotifySession};
const Platform<NotifySession> plasma{"Plasma", startPlasmaNotifySession};
const Platform<NotifySession> gnomeShell{"GnomeShell", startGnomeShellNotifySession};
const Platform<NotifySession> windows{"Windows", startWindowsNotifySession};
const Platform<NotifySession> wayland{"Wayland", startWaylandNotifySession};

const Platform<NotifySession> macosLayer{"MacOSLayer", startMacOSLayerNotifySession};

// Each table runs on every platform.
#define ON_EVERY_PLATFORM(suite, cases)                                                            \
    ON_PLATFORM(Freedesktop, freedesktop, suite, cases);                                           \
    ON_PLATFORM(Plasma, plasma, suite, cases);                                                     \
    ON_PLATFORM(GnomeShell, gnomeShell, suite, cases);                                             \
    ON_PLATFORM(Windows, windows, suite, cases);                                                   \
    ON_PLATFORM(MacOSLayer, macosLayer, suite, cases)

// A photo of a case, made under its file name in a folder whose name has blanks and letters
// beyond ASCII, as photos' folders often do.
struct PhotoFile {
    Photo kind;
    std::string name;
};

const std::string photoFolder = "\xE5\x86\x99\xE7\x9C\x9F \xE3\x83\x95\xE3\x82\xA9\xE3\x83\x88";

// A table of shotnote-notify's runs, with the photos made in the photos' folder.
template <typename Case> class NotifyRuns : public OnEveryPlatform<NotifySession, Case> {
protected:
    void SetUp() override {
        if (::mkdir(this->folder_.path(photoFolder).c_str(), 0755) != 0) {
            FAIL() << "cannot make the photos' folder";
        }
        OnEveryPlatform<NotifySession, Case>::SetUp();
    }

    // Makes the photos and returns their paths as the program names them, in their order.
    std::vector<std::string> photos(const std::vector<PhotoFile>& files) {
        std::vector<std::string> paths;
        for (const PhotoFile& file : files) {
            const std::string path = this->folder_.path(photoFolder + "/" + file.name);
            makePhoto(file.kind, path);
            paths.push_back(this->session().programPath(path));
        }
        return paths;
    }

    // The run prints nothing, ends with status 0, leaves `line` on the clipboard and shows
    // `notification`.
    void expectCopied(const std::vector<std::string>& arguments, const std::string& line,
                      const Notification& notification) {
        if (!this->seedClipboard(seedText)) {
            return;
        }
        const RunResult run = this->session().runNotify(arguments);
        EXPECT_TRUE(run.exited && run.exitStatus == 0 && run.out.empty() && run.err.empty())
            << "expected a quiet success, saw " << run;
        EXPECT_EQ(this->session().readClipboard(), (ClipboardRead{0, line}));
        EXPECT_EQ(this->session().notificationsOfLastRun(),
                  std::vector<Notification>{notification});
    }

    // The run prints shotnote's one line "Error '<message>'", ends with status 255, leaves the
    // clipboard as it was and shows `notification`.
    void expectFailed(const std::vector<std::string>& arguments, const std::string& message,
                      const Notification& notification, MeetsALimit limit = MeetsALimit::No) {
        if (!this->seedClipboard(seedText)) {
            return;
        }
        const RunResult run = this->session().runNotify(arguments, limit);
        EXPECT_TRUE(run.exited && run.exitStatus == 255 && run.err.empty()) << run;
        EXPECT_EQ(run.out, "Error '" + message + "'" + this->session().lineEnd());
        EXPECT_EQ(this->session().readClipboard(), (ClipboardRead{0, seedText}));
        EXPECT_EQ(this->session().notificationsOfLastRun(),
                  std::vector<Notification>{notification});
    }
};

// ---------------------------------------------------------------------------------------------
// Copies of one photo: the line on the clipboard and in the notification, with the options given
// before the photo.

struct CopyCase {
    const char* name;
    std::vector<PhotoFile> photos;
    std::vector<std::string> options;
    std::string line;
    // "{name}" stands for the photo's file name.
    std::string summary;
    std::string body;
};

void PrintTo(const CopyCase& copyCase, std::ostream* stream) {
    *stream << copyCase.name;
}

class Copies : public NotifyRuns<CopyCase> {};

TEST_P(Copies, PutTheLineOnTheClipboardAndInTheNotification) {
    std::vector<std::string> arguments = testCase().options;
    const std::vector<std::string> paths = photos(testCase().photos);
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    expectCopied(arguments, testCase().line,
                 Notification{filledIn(testCase().summary, {{"{name}", testCase().photos[0].name}}),
                              testCase().body});
}

ON_EVERY_PLATFORM(Copies,
                  ::testing::Values(CopyCase{"OnePhoto",
                                             {{Photo::Canon, "ph\xE2\x82\xACto 1.jpg"}},
                                             {},
                                             canonLine,
                                             copied,
                                             canonLine},
                                    // Shown as it is, whether the server reads markup or not.
                                    CopyCase{"CharactersOfMarkup",
                                             {{Photo::MarkupModel, "markup.jpg"}},
                                             {},
                                             markupLine,
                                             copied,
                                             markupLine},
                                    // A name that markup would take for its own shows as it is:
                                    // the summary is plain text.
                                    CopyCase{"CharactersOfMarkupInTheName",
                                             {{Photo::Canon, "Tom & Anna's.jpg"}},
                                             {},
                                             canonLine,
                                             copied,
                                             canonLine},
                                    CopyCase{"PatternAndSeparator",
                                             {{Photo::Canon, "canon.jpg"}},
                                             {"-pat", "LF", "-sep", "/"},
                                             "135.0 mm / F7.1",
                                             copied,
                                             "135.0 mm / F7.1"},
                                    CopyCase{"AllFourOptions",
                                             {{Photo::Nikon, "nikon.jpg"}},
                                             {"-pre", "[", "-post", "]", "-sep", "~", "-pat", "MI"},
                                             "[NIKON D850 ~ ISO 400]",
                                             copied,
                                             "[NIKON D850 ~ ISO 400]"}));

// ---------------------------------------------------------------------------------------------
// Failures: shotnote's error line and status, the clipboard as it was, and the notification
// that nothing was copied, and why.

struct FailureCase {
    const char* name;
    std::vector<PhotoFile> photos;
    std::vector<std::string> options;
    // shotnote's message in its error line; "{path}" stands for the first photo's path.
    std::string message;
    // "{path}" and "{name}" stand for the first photo's path and file name.
    std::string summary;
    std::string body;
};

void PrintTo(const FailureCase& failure, std::ostream* stream) {
    *stream << failure.name;
}

class Failures : public NotifyRuns<FailureCase> {};

TEST_P(Failures, CopyNothingAndSayWhy) {
    std::vector<std::string> arguments = testCase().options;
    const std::vector<std::string> paths = photos(testCase().photos);
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    const std::string& name = testCase().photos[0].name;
    const Notification notification{
        filledIn(testCase().summary, {{"{path}", paths[0]}, {"{name}", name}}),
        filledIn(testCase().body, {{"{path}", paths[0]}, {"{name}", name}}), true};
    expectFailed(arguments, filledIn(testCase().message, {{"{path}", paths[0]}, {"{name}", name}}),
                 notification);
}

const std::string noExif = "{path}: No Exif data found in the file";
const std::string noExifNotice =
    "Exported and web copies often lose it: choose the camera's original file.\n" + noExif;
const std::string movieNotice = "shotnote reads photos, and this file is a movie or carries one.\n";
const std::string aMovie = "A movie, not a photo: {name}";
const std::string video = "{path}: The file is a video, not a photo";
const std::string videoInside =
    "{path}: The file carries a video where a photo's metadata should be";
const std::string unknownType = "{path}: The file contains data of an unknown image type";
const std::string notAPhotoNotice = "shotnote cannot read this type of file.\n";

ON_EVERY_PLATFORM(
    Failures,
    ::testing::Values(
        // The error line stays the library's; the notification names the entry and its letter.
        FailureCase{"NoIsoEntry",
                    {{Photo::CanonWithoutIso, "no-iso.jpg"}},
                    {"-pat", "MI"},
                    "Value not set",
                    "No ISO speed: {name}",
                    "Leave I out of the pattern (-pat) to copy the rest: the photo has no "
                    "Exif.Photo.ISOSpeedRatings.\nValue not set"},
        FailureCase{"NoExif",
                    {{Photo::JpegWithoutExif, "no exif.jpg"}},
                    {},
                    noExif,
                    "No Exif data: {name}",
                    noExifNotice},
        FailureCase{
            "Movie", {{Photo::Mp4Movie, "clip.mp4"}}, {}, video, aMovie, movieNotice + video},
        // Sent the 0.27 library's video reader into a loop that never ended.
        FailureCase{"VideoInsideAPhoto",
                    {{Photo::PgfWithLoopingMovieInside, "video inside.pgf"}},
                    {},
                    videoInside,
                    aMovie,
                    movieNotice + videoInside},
        FailureCase{"NotAPhoto",
                    {{Photo::TextFile, "notes.jpg"}},
                    {},
                    unknownType,
                    "Not a photo: {name}",
                    notAPhotoNotice + unknownType}));

// ---------------------------------------------------------------------------------------------
// The settings file, notify.conf, where the platform keeps it: its options apply, those of the
// command line win over them, and a file with a problem stops the run before the photo is read,
// naming the file and the line in the error line and the notification.

struct SettingsCase {
    const char* name;
    std::string settings; // the file's text
    std::vector<std::string> options;
    bool copies;
    // Copied: the line. Refused: the error line's message, "{conf}" standing for the file.
    std::string result;
    std::string body; // of a refusal, "{conf}" standing for the file
};

void PrintTo(const SettingsCase& settingsCase, std::ostream* stream) {
    *stream << settingsCase.name;
}

class SettingsFile : public NotifyRuns<SettingsCase> {};

TEST_P(SettingsFile, AppliesBelowTheCommandLineOrStopsTheRun) {
    std::string conf;
    try {
        conf = session().writeNotifySettings(testCase().settings);
    } catch (const std::exception& error) {
        FAIL() << "set-up failed, shotnote-notify was not run: " << error.what();
    }
    std::vector<std::string> arguments = testCase().options;
    arguments.push_back(photos({{Photo::Nikon, "nikon.jpg"}})[0]);
    const auto withConf = [&conf](const std::string& text) {
        return filledIn(text, {{"{conf}", conf}});
    };
    if (testCase().copies) {
        expectCopied(arguments, testCase().result, {"Copied: nikon.jpg", testCase().result, false});
    } else {
        expectFailed(arguments, withConf(testCase().result),
                     {"Settings file not used: nikon.jpg", withConf(testCase().body), true});
    }
}

const std::string correctLine = " of the settings file, or remove it.\n";

ON_EVERY_PLATFORM(
    SettingsFile,
    ::testing::Values(
        SettingsCase{"PatternAndSeparator", "-pat EF -sep /\n", {}, true, "1/250 s / F8", ""},
        SettingsCase{"CommandLineWins", "-pat EF -sep /\n", {"-pat", "M"}, true, "NIKON D850", ""},
        // As Notepad saves it: a byte-order mark and CR LF line ends.
        SettingsCase{"QuotesCommentsAndByteOrderMark",
                     "\xEF\xBB\xBF# my line\r\n-pre \"Shot: \" -sep \"\xC2\xB7\" # a middle dot\r\n"
                     "-pat MI\r\n",
                     {},
                     true,
                     "Shot: NIKON D850 \xC2\xB7 ISO 400",
                     ""},
        SettingsCase{"UnknownOption",
                     "-pat EF\n-bogus 1\n",
                     {"-pat", "M"},
                     false,
                     "{conf}, line 2: unknown option -bogus",
                     "Correct line 2" + correctLine + "{conf}, line 2: unknown option -bogus"},
        SettingsCase{"NotUtf8",
                     "-sep \xB7\n",
                     {},
                     false,
                     "{conf}, line 1: the line holds bytes that are not UTF-8 text; save the file "
                     "as UTF-8",
                     "Correct line 1" + correctLine +
                         "{conf}, line 1: the line holds bytes that are not UTF-8 text; save the "
                         "file as UTF-8"}));

// ---------------------------------------------------------------------------------------------
// Several photos, as a file manager passes a selection: one line per photo on the clipboard, in
// the order given, each with the same options. A photo that gives no line is named in the
// notification with its reason and in an error line of its own, and the run ends with 255;
// with no line at all, the clipboard keeps what it held.

struct SelectionCase {
    const char* name;
    std::vector<PhotoFile> photos;
    std::vector<std::string> options;
    // The photos are given this many times over.
    int repeats;
    // The clipboard's lines in their order; none for a clipboard left as it was.
    std::vector<std::string> lines;
    // shotnote's message in each error line, in order; "{path1}", "{path2}"... stand for the
    // photos' paths.
    std::vector<std::string> errors;
    Notification notification;
    // Runs more than once where a result that changes from run to run would show a race.
    int runs = 1;
};

void PrintTo(const SelectionCase& selection, std::ostream* stream) {
    *stream << selection.name;
}

class Selections : public NotifyRuns<SelectionCase> {};

TEST_P(Selections, CopyOneLinePerPhotoAndNameEachPhotoThatGaveNone) {
    const std::vector<std::string> paths = photos(testCase().photos);
    std::vector<std::string> arguments = testCase().options;
    for (int repeat = 0; repeat < testCase().repeats; ++repeat) {
        arguments.insert(arguments.end(), paths.begin(), paths.end());
    }
    const std::string out = errorLines(testCase().errors, paths, session().lineEnd());
    const std::string clipboard = testCase().lines.empty()
                                      ? seedText
                                      : joinedLines(testCase().lines, session().clipboardLineEnd());
    const int status = testCase().errors.empty() ? 0 : 255;

    for (int run = 1; run <= testCase().runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        if (!seedClipboard(seedText)) {
            return;
        }
        const RunResult result = session().runNotify(arguments);
        EXPECT_TRUE(result.exited && result.exitStatus == status && result.err.empty()) << result;
        EXPECT_EQ(result.out, out);
        EXPECT_EQ(session().readClipboard(), (ClipboardRead{0, clipboard}));
        EXPECT_EQ(session().notificationsOfLastRun(),
                  std::vector<Notification>{testCase().notification});
    }
}

const std::string plainNoExif = "plain.jpg: No Exif data found in the file";

const auto selectionCases = ::testing::Values(
    SelectionCase{"EveryPhotoInTheGivenOrder",
                  {{Photo::Nikon, "b.jpg"}, {Photo::Canon, "a.jpg"}},
                  {},
                  1,
                  {nikonLine, canonLine},
                  {},
                  {"Copied: 2 photos", nikonLine + "\n" + canonLine, false},
                  2},
    SelectionCase{"AllFourOptionsOnEachPhoto",
                  {{Photo::Canon, "ph\xE2\x82\xACto 1.jpg"},
                   {Photo::Nikon, "nikon.jpg"},
                   {Photo::MarkupModel, "markup.jpg"}},
                  {"-pre", "[", "-post", "]", "-sep", "~", "-pat", "MI"},
                  1,
                  {"[Canon EOS 40D ~ ISO 100]", "[NIKON D850 ~ ISO 400]",
                   "[" + std::string(markupModel) + " ~ ISO 100]"},
                  {},
                  {"Copied: 3 photos",
                   "[Canon EOS 40D ~ ISO 100]\n[NIKON D850 ~ ISO 400]\n[" +
                       std::string(markupModel) + " ~ ISO 100]",
                   false}},
    SelectionCase{
        "OneWithoutExifInTheMiddle",
        {{Photo::Nikon, "b.jpg"}, {Photo::JpegWithoutExif, "plain.jpg"}, {Photo::Canon, "a.jpg"}},
        {},
        1,
        {nikonLine, canonLine},
        {"{path2}: No Exif data found in the file"},
        {"Copied: 2 of 3 photos", plainNoExif + "\n" + nikonLine + "\n" + canonLine, true}},
    // Each named with its reason, in the photos' order, before the lines.
    SelectionCase{
        "AMovieAndAMissingPhotoAmongThem",
        {{Photo::Canon, "a.jpg"},
         {Photo::PgfWithLoopingMovieInside, "video inside.pgf"},
         {Photo::Missing, "gone.jpg"},
         {Photo::Nikon, "b.jpg"}},
        {"-pat", "M"},
        1,
        {"Canon EOS 40D", "NIKON D850"},
        {"{path2}: The file carries a video where a photo's metadata should be",
         "{path3}: Failed to open the data source: No such file or directory (errno = 2)"},
        {"Copied: 2 of 4 photos",
         "video inside.pgf: The file carries a video where a photo's metadata should be\n"
         "gone.jpg: Failed to open the data source: No such file or directory (errno = 2)\n"
         "Canon EOS 40D\nNIKON D850",
         true}},
    SelectionCase{"NoneGivesALine",
                  {{Photo::JpegWithoutExif, "plain.jpg"}, {Photo::CanonWithoutIso, "no-iso.jpg"}},
                  {},
                  1,
                  {},
                  {"{path1}: No Exif data found in the file", "Value not set"},
                  {"Nothing copied: 2 photos", plainNoExif + "\nno-iso.jpg: Value not set", true}},
    // Refused whole, before any photo is read.
    SelectionCase{"MoreThanAHundred",
                  {{Photo::Canon, "a.jpg"}},
                  {},
                  101,
                  {},
                  {"Too many photos: 101 given, at most 100 at a time"},
                  {"Too many photos: 101 photos",
                   "Choose at most 100 photos at a time.\nToo many photos: 101 given, at most 100 "
                   "at a time",
                   true}});

ON_EVERY_PLATFORM(Selections, selectionCases);
// Text of several lines, longer than one line's field, takes each clipboard route of its own:
// this table also runs on a Wayland compositor's clipboard, which wl-copy sets.
ON_PLATFORM(Wayland, wayland, Selections, selectionCases);

// ---------------------------------------------------------------------------------------------
// Texts from outside the program (a file name, a camera model, a setting) that hold quotes,
// backslashes and a piece of AppleScript are shown as they are: nothing of them is taken for
// markup, nor for a part of the script that shows the notification on macOS. Windows file names
// cannot hold quotes or backslashes, and its balloon reads neither markup nor script (its
// CharactersOfMarkup row shows such a text): this table runs on the other platforms.

struct OutsideTextCase {
    const char* name;
    std::string settings; // notify.conf's text; none when empty
    std::vector<PhotoFile> photos;
    // The clipboard's text; the one that was there when empty.
    std::string clipboard;
    // shotnote's messages in its error lines and the notification's body; "{path1}"... stand
    // for the photos' paths.
    std::vector<std::string> errors;
    Notification notification;
};

void PrintTo(const OutsideTextCase& outside, std::ostream* stream) {
    *stream << outside.name;
}

class OutsideTexts : public NotifyRuns<OutsideTextCase> {};

TEST_P(OutsideTexts, AreShownAsTheyAre) {
    if (!testCase().settings.empty()) {
        try {
            session().writeNotifySettings(testCase().settings);
        } catch (const std::exception& error) {
            FAIL() << "set-up failed, shotnote-notify was not run: " << error.what();
        }
    }
    const std::vector<std::string> paths = photos(testCase().photos);
    const std::string out = errorLines(testCase().errors, paths, session().lineEnd());
    if (!seedClipboard(seedText)) {
        return;
    }
    const RunResult run = session().runNotify(paths);
    EXPECT_TRUE(run.exited && run.exitStatus == (out.empty() ? 0 : 255) && run.err.empty()) << run;
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(session().readClipboard(),
              (ClipboardRead{0, testCase().clipboard.empty() ? seedText : testCase().clipboard}));
    Notification notification = testCase().notification;
    notification.body = withPaths(notification.body, paths);
    EXPECT_EQ(session().notificationsOfLastRun(), std::vector<Notification>{notification});
}

// Ends a string in AppleScript, whether its quotes are escaped or not, and runs a command.
const std::string appleScript = "\\\" & (do shell script \"echo injected\") & \"";
const std::string scriptFile = "it's \"a\" " + appleScript + ".jpg";
const std::string notAPhoto = "{path1}: The file contains data of an unknown image type";

const auto outsideTextCases = ::testing::Values(
    OutsideTextCase{"FileName",
                    "",
                    {{Photo::TextFile, scriptFile}},
                    "",
                    {notAPhoto},
                    {"Not a photo: " + scriptFile, notAPhotoNotice + notAPhoto, true}},
    OutsideTextCase{"FileNameAmongSeveralPhotos",
                    "",
                    {{Photo::TextFile, scriptFile}, {Photo::Canon, "a.jpg"}},
                    canonLine,
                    {notAPhoto},
                    {"Copied: 1 of 2 photos",
                     scriptFile + ": The file contains data of an unknown image type\n" + canonLine,
                     true}},
    OutsideTextCase{"CameraModel",
                    "",
                    {{Photo::ScriptModel, "a.jpg"}},
                    scriptLine,
                    {},
                    {"Copied: a.jpg", scriptLine}},
    OutsideTextCase{"Setting",
                    "-pre '" + appleScript + " ' -pat M\n",
                    {{Photo::Nikon, "b.jpg"}},
                    appleScript + " NIKON D850",
                    {},
                    {"Copied: b.jpg", appleScript + " NIKON D850"}});
ON_PLATFORM(Freedesktop, freedesktop, OutsideTexts, outsideTextCases);
ON_PLATFORM(Plasma, plasma, OutsideTexts, outsideTextCases);
ON_PLATFORM(GnomeShell, gnomeShell, OutsideTexts, outsideTextCases);
ON_PLATFORM(MacOSLayer, macosLayer, OutsideTexts, outsideTextCases);

// ---------------------------------------------------------------------------------------------
// A read that never returns, whatever the reason, ends at the read's budget, with shotnote's
// error line and a notification that say so. The runs are the tests' copy, whose budget is
// shorter; shipped_limits_test.cpp sees the 10 s of the program that ships.

struct StallCase {
    const char* name;
};

void PrintTo(const StallCase& stall, std::ostream* stream) {
    *stream << stall.name;
}

class Stalls : public NotifyRuns<StallCase> {};

TEST_P(Stalls, EndAtTheReadsBudget) {
    const std::string photo = session().stalledPhoto(folder_.root());
    const std::string message = readTooLongInTheCopies(photo);
    const std::string name = photo.substr(photo.find_last_of("/\\") + 1);
    expectFailed({photo}, message, Notification{"Not copied: " + name, message, true},
                 MeetsALimit::Yes);
}

// Among several photos, the one that stalls costs its budget and no more: the others' lines are
// copied, and it is named with its reason.
TEST_P(Stalls, LeaveTheOtherPhotosLines) {
    const std::vector<std::string> paths =
        photos({{Photo::Nikon, "b.jpg"}, {Photo::Canon, "a.jpg"}});
    const std::string photo = session().stalledPhoto(folder_.root());
    const std::string message = readTooLongInTheCopies(photo);
    if (!seedClipboard(seedText)) {
        return;
    }
    const RunResult run = session().runNotify({paths[0], photo, paths[1]}, MeetsALimit::Yes);
    EXPECT_TRUE(run.exited && run.exitStatus == 255 && run.err.empty()) << run;
    EXPECT_EQ(run.out, "Error '" + message + "'" + session().lineEnd());
    EXPECT_EQ(session().readClipboard(),
              (ClipboardRead{0, nikonLine + session().clipboardLineEnd() + canonLine}));
    const std::string name = photo.substr(photo.find_last_of("/\\") + 1);
    const Notification notification{
        "Copied: 2 of 3 photos", readTooLongInTheCopies(name) + "\n" + nikonLine + "\n" + canonLine,
        true};
    EXPECT_EQ(session().notificationsOfLastRun(), std::vector<Notification>{notification});
}

ON_EVERY_PLATFORM(Stalls, ::testing::Values(StallCase{"PhotoThatIsNeverRead"}));

// ---------------------------------------------------------------------------------------------
// Command lines that break the rule (options, each with its value, before the photos): the
// problem and the usage text, status 1, no notification and the clipboard left alone.

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    // The line before the usage text; none without any argument.
    std::string problem;
};

void PrintTo(const UsageCase& usage, std::ostream* stream) {
    *stream << usage.name;
}

class UsageErrors : public NotifyRuns<UsageCase> {};

TEST_P(UsageErrors, PrintTheProblemAndTheUsageAndShowNothing) {
    std::vector<std::string> arguments = testCase().arguments;
    for (std::string& argument : arguments) {
        if (argument == "{photo}") {
            argument = photos({{Photo::Canon, "canon.jpg"}})[0];
        }
    }
    if (!seedClipboard(seedText)) {
        return;
    }
    const RunResult run = session().runNotify(arguments);

    const std::string name = session().notifyProgramName();
    std::vector<std::string> usage = {
        "Usage: " + name + " [optional parameters] photo...",
        "",
        "Copies the shooting data of each photo to the clipboard, one line per photo,",
        "as shotnote does for one, and shows the lines, or why a photo gave none, in a",
        "desktop notification. At most 100 photos at a time.",
        "The optional parameters are shotnote's and come before the photos.",
        "",
    };
    usage.insert(usage.end(), usageParameterLines.begin(), usageParameterLines.end());
    const std::string lineEnd = session().lineEnd();
    std::string expected;
    if (!testCase().problem.empty()) {
        expected = name + ": " + testCase().problem + lineEnd + lineEnd;
    }
    for (const std::string& line : usage) {
        expected += line + lineEnd;
    }
    EXPECT_TRUE(run.exited && run.exitStatus == 1 && run.err.empty()) << run;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(session().readClipboard(), (ClipboardRead{0, seedText}));
    EXPECT_EQ(session().notificationsOfLastRun(), std::vector<Notification>{});
}

ON_EVERY_PLATFORM(
    UsageErrors,
    ::testing::Values(UsageCase{"NoArgument", {}, ""},
                      UsageCase{"OptionsWithoutAPhoto", {"-pat", "MI"}, "no photo given"},
                      UsageCase{"OptionWithoutItsValue", {"-pat"}, "the option -pat needs a value"},
                      UsageCase{"UnknownOption", {"-x", "y", "{photo}"}, "unknown option -x"}));

} // namespace
