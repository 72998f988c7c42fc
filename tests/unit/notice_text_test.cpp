#include "notice_text.h"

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

TEST(Notice, ForOnePhotoIsTheLineOrTheMessage) {
    const Notice copied = copiedNotice("Canon EOS 40D | F7.1", "/photos/IMG_1.JPG", 1);
    EXPECT_EQ(copied.icon, "edit-copy");
    EXPECT_EQ(copied.summary, "Shooting data copied");
    EXPECT_EQ(copied.body, "Canon EOS 40D | F7.1");

    const Notice failed = failedNotice("Value not set", "/photos/IMG_1.JPG", 1);
    EXPECT_EQ(failed.icon, "dialog-error");
    EXPECT_EQ(failed.summary, "Nothing copied");
    EXPECT_EQ(failed.body, "Value not set");
}

TEST(Notice, ForSeveralPhotosNamesTheOneThatWasRead) {
    const Notice copied = copiedNotice("Canon EOS 40D | F7.1", "/photos/IMG_1.JPG", 3);
    EXPECT_EQ(copied.summary, "Shooting data copied (first of 3 photos)");
    EXPECT_EQ(copied.body, "Canon EOS 40D | F7.1\nIMG_1.JPG");

    const Notice failed = failedNotice("Value not set", "IMG_1.JPG", 2);
    EXPECT_EQ(failed.summary, "Nothing copied (first of 2 photos)");
    EXPECT_EQ(failed.body, "Value not set\nIMG_1.JPG");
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
