/*
 * Three text steps are checked here: escaping markup, replacing bytes that are not UTF-8, and
 * turning the outcome of a run into the icon, summary and body of a notice. The first two take one
 * string and return another, so they share a table type; the third takes a whole outcome, built by
 * hand in each row, so that no photo, clipboard or settings file is needed. The loops use EXPECT
 * and stream the row's text or name, so one failing row is identified and the rows after it still
 * run.
 */
#include "notice_text.h"
#include "utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Serves both string tests. The members are std::string, so a row can build its expected text by
// joining literals and the replacement character.
struct TextCase {
    std::string text;
    std::string expected;
};

// An ampersand is escaped even where it already begins an entity: "&amp;" must become "&amp;amp;",
// which a server that reads markup shows as "&amp;" again. An implementation that replaces in
// several passes has to take the ampersands first, or the "&lt;" made from "<" would itself turn
// into "&amp;lt;".
TEST(EscapeMarkup, ShowsTheTextAsItIsOnAServerThatReadsMarkup) {
    const TextCase cases[] = {
        {"Canon EOS 40D | ISO 100 | F7.1", "Canon EOS 40D | ISO 100 | F7.1"},
        {"<ISO 100>", "&lt;ISO 100&gt;"},
        {"A & B", "A &amp; B"},
        // An entity in the line is text too, not an entity to keep.
        {"&amp; &lt;b&gt;", "&amp;amp; &amp;lt;b&amp;gt;"},
        {"<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
        // Quotes mean something inside a tag only; there is none left.
        {"O'Brien \"Pro\"", "O'Brien \"Pro\""},
        {"", ""},
    };
    for (const TextCase& textCase : cases) {
        EXPECT_EQ(escapeMarkup(textCase.text), textCase.expected) << textCase.text;
    }
}

// The replacement is counted by bytes, not by broken sequences: the four bytes F4 90 80 80 give
// four replacement characters, and the cut-off pair E2 82 gives two. Reading then goes on at the
// next byte, so the "A" after a cut-off pair is kept.
TEST(ValidUtf8, KeepsWellFormedTextAndReplacesEachStrayByte) {
    // U+FFFD written in UTF-8. It takes three bytes where the stray byte took one, so the result
    // can be up to three times as long as the input.
    const std::string replacement = "\xef\xbf\xbd";
    // One literal in the last row is split before its "A" on purpose. A hex escape takes as many
    // hex digits as follow it, and A is one, so "\x82A" would be read as a single escape that is
    // too large for a char.
    const TextCase cases[] = {
        {"plain ASCII | F7.1", "plain ASCII | F7.1"},
        {"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xb7", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xb7"},
        // A Latin-1 file name.
        {"caf\xe9.jpg", "caf" + replacement + ".jpg"},
        {"\x80", replacement},
        // Overlong forms of '/' and of U+0000.
        {"\xc0\xaf", replacement + replacement},
        {"\xe0\x80\xaf", replacement + replacement + replacement},
        // A UTF-16 surrogate, and a code point past U+10FFFF.
        {"\xed\xa0\x80", replacement + replacement + replacement},
        {"\xf4\x90\x80\x80", replacement + replacement + replacement + replacement},
        // A sequence cut short by the end of the text, or by another character.
        {"F7.1 \xe2\x82", "F7.1 " + replacement + replacement},
        {"\xe2\x82"
         "A",
         replacement + replacement + "A"},
    };
    for (const TextCase& textCase : cases) {
        EXPECT_EQ(validUtf8(textCase.text), textCase.expected) << textCase.text;
    }
}

struct NoticeCase {
    const char* name;
    // The rows fill this by position: the photos, the lines read, the photos that failed, the
    // failure of the run as a whole, its message, the settings problem and, in the row for too
    // many photos, the limit. Adding or moving a member means going through every row.
    SelectionOutcome outcome;
    Notice expected;
};

const std::string canon = "Canon EOS 40D | F7.1";
const std::string nikon = "NIKON D850 | F8";
// Starts with the photo's full path. The notice for a single photo keeps the message whole, while
// in a list of several photos it is shortened to "plain.jpg: No Exif data found in the file".
const std::string noExif = "/photos/plain.jpg: No Exif data found in the file";
const ReadFailureCause noIso{ReadProblem::missingEntry, 'I', "Exif.Photo.ISOSpeedRatings",
                             "ISO speed"};
// Causes without a pattern letter carry '\0' and empty names; the kind of problem alone picks the
// summary and the advice.
const ReadFailureCause noExifData{ReadProblem::noExifData, '\0', "", ""};
const ReadFailureCause movie{ReadProblem::movie, '\0', "", ""};
const ReadFailureCause notAPhoto{ReadProblem::notAPhoto, '\0', "", ""};
const std::string clipboardMessage = "Cannot open the clipboard: DISPLAY is not set";

SettingsProblem settingsProblem(int line) {
    return {"/home/u/.config/shotnote/notify.conf", line,
            line == 0 ? "this is a folder, not a settings file" : "unknown option -bogus"};
}

// The summary is what every server shows on its first line: the photo's name, with the reason
// of a failure before it, or the count of photos; the body holds the lines and what to do.
TEST(SelectionNotice, SaysWhatHappenedToWhichPhotosOnTheFirstLine) {
    // One photo is named without its folder, several are counted. A failure of the run decides the
    // summary even when photos failed as well: the last row says "No clipboard: 2 photos" and
    // lists the unread photo at the end of the body. In a partly copied selection the failures
    // come before the copied lines, and "2 of 3" is two lines read out of three photos given.
    const NoticeCase cases[] = {
        {"OnePhotoCopied",
         {{"/photos/IMG_0042.JPG"}, {canon}, {}, RunFailure::none, "", {}},
         {"shotnote", "Copied: IMG_0042.JPG", canon}},
        {"OnePhotoWithoutAnEntry",
         {{"/photos/IMG_1.JPG"},
          {},
          {{"/photos/IMG_1.JPG", "Value not set", noIso}},
          RunFailure::none,
          "",
          {}},
         {"dialog-error", "No ISO speed: IMG_1.JPG",
          "Leave I out of the pattern (-pat) to copy the rest: the photo has no "
          "Exif.Photo.ISOSpeedRatings.\nValue not set"}},
        {"OnePhotoWithoutExif",
         {{"/photos/plain.jpg"},
          {},
          {{"/photos/plain.jpg", noExif, noExifData}},
          RunFailure::none,
          "",
          {}},
         {"dialog-error", "No Exif data: plain.jpg",
          "Exported and web copies often lose it: choose the camera's original file.\n" + noExif}},
        {"AMovie",
         {{"clip.mp4"},
          {},
          {{"clip.mp4", "clip.mp4: The file is a video, not a photo", movie}},
          RunFailure::none,
          "",
          {}},
         {"dialog-error", "A movie, not a photo: clip.mp4",
          "shotnote reads photos, and this file is a movie or carries one.\nclip.mp4: The file "
          "is a video, not a photo"}},
        {"NotAPhoto",
         {{"notes.jpg"},
          {},
          {{"notes.jpg", "notes.jpg: unknown type", notAPhoto}},
          RunFailure::none,
          "",
          {}},
         {"dialog-error", "Not a photo: notes.jpg",
          "shotnote cannot read this type of file.\nnotes.jpg: unknown type"}},
        // What the run passes on unexplained.
        {"AnyOtherReadFailure",
         {{"/photos/a.jpg"},
          {},
          {{"/photos/a.jpg", "Failed to read image data", {}}},
          RunFailure::none,
          "",
          {}},
         {"dialog-error", "Not copied: a.jpg", "Failed to read image data"}},
        {"OnePhotoAndNoClipboard",
         {{"/photos/a.jpg"}, {}, {}, RunFailure::clipboard, clipboardMessage, {}},
         {"dialog-error", "No clipboard: a.jpg",
          "shotnote needs the display of a desktop session.\n" + clipboardMessage}},
        {"SettingsFileLine",
         {{"a.jpg"},
          {},
          {},
          RunFailure::settingsFile,
          "notify.conf, line 2: …",
          settingsProblem(2)},
         {"dialog-error", "Settings file not used: a.jpg",
          "Correct line 2 of the settings file, or remove it.\nnotify.conf, line 2: …"}},
        // The settings file's problem with no line of its own.
        {"SettingsFileAsAWhole",
         {{"a.jpg", "b.jpg"}, {}, {}, RunFailure::settingsFile, "a folder", settingsProblem(0)},
         {"dialog-error", "Settings file not used: 2 photos",
          "Make the settings file a text file of options, or remove it.\na folder"}},
        {"EveryLineCopied",
         {{"b.jpg", "a.jpg"}, {canon, nikon}, {}, RunFailure::none, "", {}},
         {"shotnote", "Copied: 2 photos", canon + "\n" + nikon}},
        // The photo by its file name, with the path taken off the library's message.
        {"OneWithoutExifAmongThree",
         {{"a.jpg", "/photos/plain.jpg", "b.jpg"},
          {canon, nikon},
          {{"/photos/plain.jpg", noExif, noExifData}},
          RunFailure::none,
          "",
          {}},
         {"dialog-error", "Copied: 2 of 3 photos",
          "plain.jpg: No Exif data found in the file\n" + canon + "\n" + nikon}},
        {"NoneGaveALine",
         {{"a.jpg", "/photos/plain.jpg"},
          {},
          {{"a.jpg", "Value not set", noIso}, {"/photos/plain.jpg", noExif, noExifData}},
          RunFailure::none,
          "",
          {}},
         {"dialog-error", "Nothing copied: 2 photos",
          "a.jpg: Value not set\nplain.jpg: No Exif data found in the file"}},
        {"TooManyPhotos",
         {std::vector<std::string>(101, "a.jpg"),
          {},
          {},
          RunFailure::tooManyPhotos,
          "Too many photos: 101 given, at most 100 at a time",
          {},
          100},
         {"dialog-error", "Too many photos: 101 photos",
          "Choose at most 100 photos at a time.\nToo many photos: 101 given, at most 100 at a "
          "time"}},
        // Lines were read, but none reached the clipboard.
        {"NoClipboardForTheLines",
         {{"a.jpg", "/photos/plain.jpg"},
          {},
          {{"/photos/plain.jpg", noExif, noExifData}},
          RunFailure::clipboard,
          clipboardMessage,
          {}},
         {"dialog-error", "No clipboard: 2 photos",
          "shotnote needs the display of a desktop session.\n" + clipboardMessage +
              "\nplain.jpg: No Exif data found in the file"}},
    };
    for (const NoticeCase& noticeCase : cases) {
        const Notice notice = selectionNotice(noticeCase.outcome);
        // A single failed photo is enough for the error icon, even when the other lines were
        // copied.
        EXPECT_EQ(notice.icon, noticeCase.expected.icon) << noticeCase.name;
        EXPECT_EQ(notice.summary, noticeCase.expected.summary) << noticeCase.name;
        EXPECT_EQ(notice.body, noticeCase.expected.body) << noticeCase.name;
    }
}

} // namespace
