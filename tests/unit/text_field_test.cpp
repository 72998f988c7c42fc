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
