#include "text_field.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextFieldTest, AssignKeepsAtMost255CharactersAndTheZeroByte) {
    TextField field;
    const std::string longText(300, 'x');
    field.assign(longText.c_str());
    EXPECT_EQ(field.size(), 255u);
    EXPECT_EQ(std::string(field.c_str()), longText.substr(0, 255));
    EXPECT_EQ(field.c_str()[255], '\0');

    field.assign("short");
    EXPECT_EQ(std::string(field.c_str()), "short");
    // Nothing of the earlier, longer content survives behind the new one.
    EXPECT_EQ(std::string(field.c_str() + 6, 249), std::string(249, '\0'));
}

TEST(TextFieldTest, AppendAddsOnlyWhatStillFits) {
    TextField field;
    field.assign(std::string(250, 'a').c_str());
    field.append("0123456789");
    EXPECT_EQ(std::string(field.c_str()), std::string(250, 'a') + "01234");
    field.append("more");
    EXPECT_EQ(field.size(), 255u);
    EXPECT_EQ(field.c_str()[255], '\0');
}

TEST(TextFieldTest, AppendStopsAtAZeroByte) {
    TextField field;
    const char withZero[] = {'a', 'b', '\0', 'c', '\0'};
    field.append(withZero);
    field.append("d");
    EXPECT_EQ(std::string(field.c_str()), "abd");
}

namespace {

struct CutCase {
    const char* name;
    std::size_t filler; // ASCII bytes already in the field
    std::string appended;
    std::string kept; // what of `appended` the field keeps
};

class TextFieldCutTest : public testing::TestWithParam<CutCase> {};

} // namespace

// A cut falls between characters, so the field always holds text that a clipboard, a terminal
// or a Unicode program can take: never the first bytes of a UTF-8 letter without the rest.
TEST_P(TextFieldCutTest, KeepsWholeCharactersOnly) {
    const CutCase& cut = GetParam();
    TextField field;
    field.assign(std::string(cut.filler, 'a').c_str());
    field.append(cut.appended.c_str());
    EXPECT_EQ(std::string(field.c_str()), std::string(cut.filler, 'a') + cut.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Utf8, TextFieldCutTest,
    testing::Values(
        CutCase{"TwoByteLetterThatFits", 253, "\xC3\xA9", "\xC3\xA9"},
        CutCase{"TwoByteLetterOneByteShort", 254, "\xC3\xA9", ""},
        CutCase{"ThreeByteLetterThatFitsExactly", 252, "\xE6\x97\xA5", "\xE6\x97\xA5"},
        CutCase{"ThreeByteLetterTwoBytesShort", 253, "\xE6\x97\xA5\xE6\x9C\xAC", ""},
        CutCase{"SecondOfTwoCjkLettersDropped", 250, "\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5"},
        CutCase{"FourByteLetterThreeBytesShort", 252, "\xF0\x9F\x93\xB7", ""},
        CutCase{"AsciiAfterALetterIsCutByTheByte", 253, "\xC3\xA9xyz", "\xC3\xA9"},
        // Bytes of a legacy 8-bit code page are letters of one byte each: cut at the limit.
        CutCase{"Latin1BytesCutAtTheLimit", 254, "\xE9\xE9\xE9", "\xE9"},
        CutCase{"StrayContinuationBytesCutAtTheLimit", 254, "\xA9\xA9", "\xA9"}),
    [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

TEST(TextFieldTest, NothingFollowsTextThatWasDropped) {
    TextField field;
    field.assign(std::string(254, 'a').c_str());
    field.append("\xC3\xA9"); // does not fit whole: dropped, one byte stays free
    field.append("x");
    EXPECT_EQ(std::string(field.c_str()), std::string(254, 'a'));
    EXPECT_TRUE(field.droppedText());

    // A new value starts afresh.
    field.assign("b");
    field.append("c");
    EXPECT_EQ(std::string(field.c_str()), "bc");
    EXPECT_FALSE(field.droppedText());
}
