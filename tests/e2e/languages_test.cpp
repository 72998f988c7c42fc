// What a user of the right-click entry reads in their own language, and what stays the same in
// every language. shotnote-notify's notification speaks the language of the user, from the
// catalogues that an installed tree holds: on freedesktop desktops by the locale and LANGUAGE,
// read back from dunst, under Wine by the interface language, read from the balloon, and with
// the macOS layers by the preferred languages, read from osascript's arguments. Its error lines,
// which scripts compare, stay as in English, and so does every message that the library or the
// C library wrote into them.
#include "fixtures.h"
#include "freedesktop_notify_session.h"
#include "notify_session.h"
#include "on_every_platform.h"
#include "shotnote_on_display.h"
#include "test_photos.h"
#include "x_clipboard.h"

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
const std::string nightLine = "Pixel 7 | ISO 1250 | 2.5 s | 6.9 mm | F1.9";
const std::string seedText = "text that was there before";

const Platform<NotifySession> freedesktop{"Freedesktop", startInstalledFreedesktopNotifySession};
const Platform<NotifySession> windows{"Windows", startWindowsNotifySession};
const Platform<NotifySession> macosLayer{"MacOSLayer", startMacOSLayerNotifySession};

struct PhotoFile {
    Photo kind;
    std::string name;
};

// The photos of a case, "{path1}", "{path2}"... standing for their paths in its texts, and the
// photo given this many times over where it is one.
struct LanguageCase {
    const char* name;
    UserLanguage language;
    std::vector<PhotoFile> photos;
    std::vector<std::string> options;
    // The clipboard's lines; none for a clipboard left as it was.
    std::vector<std::string> lines;
    // shotnote's message in each error line, as in English.
    std::vector<std::string> errors;
    Notification notification;
    int repeats = 1;
};

void PrintTo(const LanguageCase& languageCase, std::ostream* stream) {
    *stream << languageCase.name << " (" << languageCase.language << ")";
}

class InTheUsersLanguage : public OnEveryPlatform<NotifySession, LanguageCase> {};

// The notification in the user's language; the lines, the error lines and the status as in
// every language.
TEST_P(InTheUsersLanguage, SpeaksItInTheNotificationAlone) {
    std::vector<std::string> paths;
    for (const PhotoFile& photo : testCase().photos) {
        const std::string path = folder_.path(photo.name);
        makePhoto(photo.kind, path);
        paths.push_back(session().programPath(path));
    }
    std::vector<std::string> arguments = testCase().options;
    for (int repeat = 0; repeat < testCase().repeats; ++repeat) {
        arguments.insert(arguments.end(), paths.begin(), paths.end());
    }
    const std::string out = errorLines(testCase().errors, paths, session().lineEnd());
    const std::string clipboard = testCase().lines.empty()
                                      ? seedText
                                      : joinedLines(testCase().lines, session().clipboardLineEnd());
    Notification notification = testCase().notification;
    notification.body = withPaths(notification.body, paths);

    if (!seedClipboard(seedText)) {
        return;
    }
    session().useLanguage(testCase().language);
    const RunResult run = session().runNotify(arguments);
    const int status = testCase().errors.empty() ? 0 : 255;
    EXPECT_TRUE(run.exited && run.exitStatus == status && run.err.empty()) << run;
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(session().readClipboard(), (ClipboardRead{0, clipboard}));
    EXPECT_EQ(session().notificationsOfLastRun(), std::vector<Notification>{notification});
}

const UserLanguage german{"de_DE.UTF-8", ""};
const UserLanguage swissGerman{"de_CH.UTF-8", ""};
const UserLanguage french{"fr_FR.UTF-8", ""};
const UserLanguage japanese{"ja_JP.UTF-8", ""};
const UserLanguage polish{"pl_PL.UTF-8", ""};

const std::string valueNotSet = "Value not set";
const std::string noExif = "{path1}: No Exif data found in the file";
const std::string video = "{path1}: The file is a video, not a photo";

// Five photos, or twenty-two, each of its own, for the counts of Polish's plural forms.
std::vector<PhotoFile> canonPhotos(int count) {
    std::vector<PhotoFile> photos;
    for (int i = 1; i <= count; ++i) {
        photos.push_back({Photo::Canon, "IMG_" + std::to_string(1000 + i) + ".JPG"});
    }
    return photos;
}
std::vector<std::string> canonLines(int count) {
    return std::vector<std::string>(static_cast<std::size_t>(count), canonLine);
}
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

// The rows that show the behaviour, on both platforms: the interface language of a region
// without a catalogue of its own, and a summary that names counts.
const std::vector<LanguageCase> everyPlatformCases = {
    {"RegionFallsBackToItsLanguage",
     swissGerman,
     {{Photo::CanonWithoutIso, "ohne iso.jpg"}},
     {"-pat", "MI"},
     {},
     {valueNotSet},
     {"Keine ISO-Empfindlichkeit: ohne iso.jpg",
      "Lassen Sie I im Muster (-pat) weg, um den Rest zu kopieren: Dem Foto fehlt "
      "Exif.Photo.ISOSpeedRatings.\nValue not set",
      true}},
    {"GermanSeveralPhotos",
     german,
     {{Photo::Nikon, "b.jpg"}, {Photo::LongExposure, "nacht.jpg"}},
     {},
     {nikonLine, nightLine},
     {},
     {"Kopiert: 2 Fotos", nikonLine + "\n" + nightLine, false}},
};

// The rest, on freedesktop desktops alone, where a case costs a fraction of a second.
const std::vector<LanguageCase> freedesktopCases = {
    {"German",
     german,
     {{Photo::Canon, "canon.jpg"}},
     {},
     {canonLine},
     {},
     {"Kopiert: canon.jpg", canonLine, false}},
    // The library's message stays as the error line gives it, below the words of the language.
    {"GermanWithoutExif",
     german,
     {{Photo::JpegWithoutExif, "ohne exif.jpg"}},
     {},
     {},
     {noExif},
     {"Keine Exif-Daten: ohne exif.jpg",
      "Exportierte Kopien und Kopien aus dem Web verlieren sie oft: Wählen Sie die Originaldatei "
      "der Kamera.\n" +
          noExif,
      true}},
    {"FrenchMovie",
     french,
     {{Photo::Mp4Movie, "clip.mp4"}},
     {},
     {},
     {video},
     {"Une vidéo, pas une photo\u00a0: clip.mp4",
      "shotnote lit des photos, et ce fichier est une vidéo ou en contient une.\n" + video, true}},
    // A photo that gives no line is named with the library's message, as in English.
    {"FrenchOneOfThreeWithoutALine",
     french,
     {{Photo::Canon, "a.jpg"}, {Photo::Missing, "absente.jpg"}, {Photo::Nikon, "b.jpg"}},
     {"-pat", "MF"},
     {"Canon EOS 40D | F7.1", "NIKON D850 | F8"},
     {"{path2}: Failed to open the data source: No such file or directory (errno = 2)"},
     {"Copié\u00a0: 2 sur 3 photos",
      "absente.jpg: Failed to open the data source: No such file or directory (errno = 2)\n"
      "Canon EOS 40D | F7.1\nNIKON D850 | F8",
      true}},
    {"JapaneseNotAPhoto",
     japanese,
     {{Photo::TextFile, "メモ.jpg"}},
     {},
     {},
     {"{path1}: The file contains data of an unknown image type"},
     {"写真ではありません：メモ.jpg",
      "shotnote はこの種類のファイルを読めません。\n{path1}: The file contains data of an unknown "
      "image type",
      true}},
    {"JapaneseSeveralPhotos",
     japanese,
     {{Photo::Canon, "a.jpg"}, {Photo::LongExposure, "夜景.jpg"}},
     {},
     {canonLine, nightLine},
     {},
     {"コピーしました：2 枚の写真", canonLine + "\n" + nightLine, false}},
    // Polish takes a form of its own for 1, for 2 to 4 (and 22 to 24...) and for 5 to 21.
    {"PolishOneOfTwo",
     polish,
     {{Photo::Canon, "a.jpg"}, {Photo::CanonWithoutIso, "bez iso.jpg"}},
     {"-pat", "MI"},
     {"Canon EOS 40D | ISO 100"},
     {valueNotSet},
     {"Skopiowano 1 zdjęcie z 2", "bez iso.jpg: Value not set\nCanon EOS 40D | ISO 100", true}},
    {"PolishTwo",
     polish,
     canonPhotos(2),
     {},
     canonLines(2),
     {},
     {"Skopiowano: 2 zdjęcia", joined(canonLines(2)), false}},
    {"PolishFive",
     polish,
     canonPhotos(5),
     {},
     canonLines(5),
     {},
     {"Skopiowano: 5 zdjęć", joined(canonLines(5)), false}},
    {"PolishTwentyTwo",
     polish,
     canonPhotos(22),
     {},
     canonLines(22),
     {},
     {"Skopiowano: 22 zdjęcia", joined(canonLines(22)), false}},
    {"PolishTooMany",
     polish,
     {{Photo::Canon, "a.jpg"}},
     {},
     {},
     {"Too many photos: 101 given, at most 100 at a time"},
     {"Za dużo zdjęć: 101 zdjęć",
      "Wybierz najwyżej 100 zdjęć naraz.\nToo many photos: 101 given, at most 100 at a time", true},
     101},
    // A language that has no catalogue reads English.
    {"SwedishHasNoCatalogue",
     {"sv_SE.UTF-8", ""},
     {{Photo::Canon, "bild.jpg"}},
     {},
     {canonLine},
     {},
     {"Copied: bild.jpg", canonLine, false}},
    // LANGUAGE comes before the locale, the first of its languages with a catalogue first.
    {"LanguageBeforeTheLocale",
     {"fr_FR.UTF-8", "sv:pl:de"},
     {{Photo::Canon, "a.jpg"}, {Photo::Nikon, "b.jpg"}},
     {},
     {canonLine, nikonLine},
     {},
     {"Skopiowano: 2 zdjęcia", canonLine + "\n" + nikonLine, false}},
    // ... but not where the locale is C, whose programs' words POSIX fixes.
    {"NotInTheCLocale",
     {"C", "de"},
     {{Photo::Canon, "a.jpg"}},
     {},
     {canonLine},
     {},
     {"Copied: a.jpg", canonLine, false}},
};

std::vector<LanguageCase> allCases() {
    std::vector<LanguageCase> cases = everyPlatformCases;
    cases.insert(cases.end(), freedesktopCases.begin(), freedesktopCases.end());
    return cases;
}

ON_PLATFORM(Freedesktop, freedesktop, InTheUsersLanguage, ::testing::ValuesIn(allCases()));
// A balloon shows for ten seconds under Wine: the rows that every platform has.
ON_PLATFORM(Windows, windows, InTheUsersLanguage, ::testing::ValuesIn(everyPlatformCases));
// And the macOS layers built for Linux, whose stand-in for CoreFoundation gives the preferred
// languages: the same catalogues, found below the program's prefix.
ON_PLATFORM(MacOSLayer, macosLayer, InTheUsersLanguage, ::testing::ValuesIn(everyPlatformCases));

// ---------------------------------------------------------------------------------------------
// The copied line and the error lines, which scripts read, in every locale exactly as in C:
// every category of the locale taken from the environment (LC_ALL), with photos whose values a
// decimal comma would change, and failures whose messages the library and the C library (for an
// errno) write in the user's language where a program takes it.

struct ShotnoteCase {
    const char* name;
    Photo photo;
    std::vector<std::string> options;
    // The line on the clipboard, or shotnote's message in its error line ("{path}": the photo).
    std::string line;
    std::string error;
};

const ShotnoteCase shotnoteCases[] = {
    {"Canon", Photo::Canon, {}, canonLine, ""},
    {"EveryValueWithAFraction", Photo::LongExposure, {}, nightLine, ""},
    {"Options",
     Photo::LongExposure,
     {"-pre", "[", "-post", "]", "-sep", ";", "-pat", "lfe"},
     "[6.9 mm ; F1.9 ; 2.5 s]",
     ""},
    // The pattern's letters in either case, also where the capital of i is İ.
    {"LowerCaseLetters", Photo::Canon, {"-pat", "mi"}, "Canon EOS 40D | ISO 100", ""},
    {"EntryMissing", Photo::CanonWithoutIso, {"-pat", "MI"}, "", "Value not set"},
    {"NoExif", Photo::JpegWithoutExif, {}, "", "{path}: No Exif data found in the file"},
    {"NoSuchFile",
     Photo::Missing,
     {},
     "",
     "{path}: Failed to open the data source: No such file or directory (errno = 2)"},
    {"NotAPhoto",
     Photo::TextFile,
     {},
     "",
     "{path}: The file contains data of an unknown image type"},
    {"Movie", Photo::Mp4Movie, {}, "", "{path}: The file is a video, not a photo"},
    {"LetterOutsideThePattern", Photo::Canon, {"-pat", "MX"}, "", "Invalin character in pattern."},
};

std::string withPath(const std::string& text, const std::string& path) {
    return filledIn(text, {{"{path}", path}});
}

class InEveryLocale : public ::testing::TestWithParam<const char*> {
protected:
    fixtures::TempDir folder_;
};

TEST_P(InEveryLocale, ShotnoteCopiesAndFailsAsInC) {
    XvfbServer xServer;
    const EnvironmentChanges inLocale = {"LOCPATH=" + testLocalesPath(),
                                         std::string("LC_ALL=") + GetParam(), "LANGUAGE=de:fr"};
    for (const ShotnoteCase& shotnoteCase : shotnoteCases) {
        SCOPED_TRACE(shotnoteCase.name);
        const std::string path = folder_.path(std::string(shotnoteCase.name) + ".jpg");
        makePhoto(shotnoteCase.photo, path);
        seedClipboard(xServer.display(), seedText);
        std::vector<std::string> arguments = shotnoteCase.options;
        arguments.push_back(path);
        const RunResult run = runShotnoteOn(xServer.display(), arguments, inLocale);
        if (shotnoteCase.error.empty()) {
            EXPECT_TRUE(run.exited && run.exitStatus == 0 && run.out.empty()) << run;
            EXPECT_EQ(readClipboard(xServer.display()), (ClipboardRead{0, shotnoteCase.line}));
        } else {
            EXPECT_TRUE(run.exited && run.exitStatus == 255) << run;
            EXPECT_EQ(run.out, "Error '" + withPath(shotnoteCase.error, path) + "'\n");
            EXPECT_EQ(readClipboard(xServer.display()), (ClipboardRead{0, seedText}));
        }
    }
    // The usage text, against that of the C locale.
    const RunResult usage = runShotnoteOn(xServer.display(), {}, inLocale);
    const RunResult usageInC = runShotnoteOn(xServer.display(), {}, {"LC_ALL=C", "LANGUAGE"});
    EXPECT_EQ(usage.exitStatus, 1);
    EXPECT_NE(usage.out.find("Usage: "), std::string::npos) << usage;
    EXPECT_EQ(usage.out, usageInC.out);
}

// The installed shotnote-notify, which finds its catalogues: its notification speaks the
// language, its lines and error lines do not; nor does what it writes on standard error when no
// notification could be shown, with the C library's words for the errno.
TEST_P(InEveryLocale, ShotnoteNotifyWritesItsLinesAsInC) {
    FreedesktopNotifySession session(DunstMarkup::Full,
                                     SHOTNOTE_INSTALLED_TREE "/bin/shotnote-notify");
    std::vector<std::string> photos;
    std::string errors;
    std::string lines;
    for (const ShotnoteCase& shotnoteCase : shotnoteCases) {
        if (!shotnoteCase.options.empty()) {
            continue;
        }
        const std::string path = folder_.path(std::string(shotnoteCase.name) + ".jpg");
        makePhoto(shotnoteCase.photo, path);
        photos.push_back(path);
        if (shotnoteCase.error.empty()) {
            lines += (lines.empty() ? "" : "\n") + shotnoteCase.line;
        } else {
            errors += "Error '" + withPath(shotnoteCase.error, path) + "'\n";
        }
    }
    const EnvironmentChanges inLocale = {"LOCPATH=" + testLocalesPath(),
                                         std::string("LC_ALL=") + GetParam(), "LANGUAGE=de:fr"};
    const RunResult run = session.runNotifyWith(photos, inLocale);
    EXPECT_TRUE(run.exited && run.exitStatus == 255 && run.err.empty()) << run;
    EXPECT_EQ(run.out, errors);
    EXPECT_EQ(session.readClipboard(), (ClipboardRead{0, lines}));

    EnvironmentChanges withoutABus = inLocale;
    withoutABus.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + folder_.path("no bus here"));
    const RunResult unshown = session.runNotifyWith({photos[0]}, withoutABus);
    EXPECT_TRUE(unshown.exited && unshown.exitStatus == 0 && unshown.out.empty()) << unshown;
    EXPECT_EQ(unshown.err, session.notifyProgramName() +
                               ": no notification shown: cannot connect to the session bus: No "
                               "such file or directory\n");

    const RunResult usage = session.runNotifyWith({"-x", "y", photos[0]}, inLocale);
    const RunResult usageInC = session.runNotifyWith({"-x", "y", photos[0]}, {"LC_ALL=C"});
    EXPECT_EQ(usage.exitStatus, 1);
    EXPECT_NE(usage.out.find("unknown option -x"), std::string::npos) << usage;
    EXPECT_EQ(usage.out, usageInC.out);
}

// Each category from the locale: German, Swiss German and French, Polish and Swedish write a
// decimal comma; Japanese; and C.UTF-8 itself.
INSTANTIATE_TEST_SUITE_P(Freedesktop, InEveryLocale,
                         ::testing::Values("C.UTF-8", "de_DE.UTF-8", "de_CH.UTF-8", "fr_FR.UTF-8",
                                           "pl_PL.UTF-8", "ja_JP.UTF-8", "sv_SE.UTF-8",
                                           "tr_TR.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             const std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
