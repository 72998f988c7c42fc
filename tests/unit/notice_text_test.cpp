#include "notice_text.h"
#include "utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
    std::string text;
    std::string expected;
};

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

TEST(ValidUtf8, KeepsWellFormedTextAndReplacesEachStrayByte) {
    const std::string replacement = "\xef\xbf\xbd";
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
    SelectionOutcome outcome;
    Notice expected;
};

const std::string canon = "Canon EOS 40D | F7.1";
const std::string nikon = "NIKON D850 | F8";
const std::string noExif = "/photos/plain.jpg: No Exif data found in the file";

TEST(SelectionNotice, SaysHowManyLinesOfHowManyPhotosWereCopiedAndWhyTheOthersGaveNone) {
    const NoticeCase cases[] = {
        {"OnePhotoCopied", {1, {canon}, {}, "", ""}, {"edit-copy", "Shooting data copied", canon}},
        {"OnePhotoWithoutItsLine",
         {1, {}, {{"/photos/IMG_1.JPG", "Value not set", {}}}, "", ""},
         {"dialog-error", "Nothing copied", "Value not set"}},
        {"OnePhotoAndNoClipboard",
         {1, {}, {}, "Cannot open the clipboard", ""},
         {"dialog-error", "Nothing copied", "Cannot open the clipboard"}},
        {"EveryLineCopied",
         {2, {canon, nikon}, {}, "", ""},
         {"edit-copy", "Shooting data copied (2 of 2 photos)", canon + "\n" + nikon}},
        // The photo by its file name, with the path taken off the library's message.
        {"OneWithoutExifAmongThree",
         {3, {canon, nikon}, {{"/photos/plain.jpg", noExif, {}}}, "", ""},
         {"dialog-error", "Shooting data copied (2 of 3 photos)",
          "plain.jpg: No Exif data found in the file\n" + canon + "\n" + nikon}},
        {"NoneGaveALine",
         {2, {}, {{"a.jpg", "Value not set", {}}, {"/photos/plain.jpg", noExif, {}}}, "", ""},
         {"dialog-error", "Nothing copied (0 of 2 photos)",
          "a.jpg: Value not set\nplain.jpg: No Exif data found in the file"}},
        {"TooManyPhotos",
         {101,
          {},
          {},
          "Too many photos: 101 given, at most 100 at a time",
          tooManyPhotosText(100, "Too many photos: 101 given, at most 100 at a time")},
         {"dialog-error", "Nothing copied (0 of 101 photos)",
          "Choose at most 100 photos at a time.\nToo many photos: 101 given, at most 100 at a "
          "time"}},
        // Lines were read, but none reached the clipboard.
        {"NoClipboardForTheLines",
         {2, {}, {{"/photos/plain.jpg", noExif, {}}}, "Cannot open the clipboard", ""},
         {"dialog-error", "Nothing copied (0 of 2 photos)",
          "Cannot open the clipboard\nplain.jpg: No Exif data found in the file"}},
    };
    for (const NoticeCase& noticeCase : cases) {
        const Notice notice = selectionNotice(noticeCase.outcome);
        EXPECT_EQ(notice.icon, noticeCase.expected.icon) << noticeCase.name;
        EXPECT_EQ(notice.summary, noticeCase.expected.summary) << noticeCase.name;
        EXPECT_EQ(notice.body, noticeCase.expected.body) << noticeCase.name;
    }
}

// What the run passes on unexplained, and the settings file's problem with no line of its own.
TEST(FailureText, KeepsTheMessageAndNamesTheFileWithoutALine) {
    EXPECT_EQ(readFailureText({}, "Failed to read image data"), "Failed to read image data");
    SettingsProblem folder;
    folder.file = "/home/u/.config/shotnote/notify.conf";
    folder.what = "this is a folder, not a settings file";
    EXPECT_EQ(settingsFailureText(folder),
              "The settings file cannot be used: make it a text file of options, or remove "
              "it.\n/home/u/.config/shotnote/notify.conf: this is a folder, not a settings file");
}

} // namespace
