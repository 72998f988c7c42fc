#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ScanCase {
    const char* name;
    std::vector<std::string> arguments; // after the program's name
    std::string pre, post, sep, pat, file;
};

RunSettings scan(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "shotnote");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    RunSettings settings;
    scanArguments(static_cast<int>(arguments.size()), argv.data(), settings);
    return settings;
}

const std::string long300(300, 'p');
const std::string cut255(255, 'p');

class ScanArgumentsTest : public testing::TestWithParam<ScanCase> {};

} // namespace

TEST_P(ScanArgumentsTest, FillsTheSettings) {
    const ScanCase& expected = GetParam();
    const RunSettings settings = scan(expected.arguments);
    EXPECT_EQ(settings.pre.c_str(), expected.pre);
    EXPECT_EQ(settings.post.c_str(), expected.post);
    EXPECT_EQ(settings.sep.c_str(), expected.sep);
    EXPECT_EQ(settings.pat.c_str(), expected.pat);
    EXPECT_EQ(settings.file, expected.file);
}

INSTANTIATE_TEST_SUITE_P(
    Consequences, ScanArgumentsTest,
    testing::Values(
        ScanCase{"OnlyThePath", {"photo.jpg"}, "", "", "|", "MIELF", "photo.jpg"},
        ScanCase{"AllOptions",
                 {"-pre", "[", "-post", "]", "-sep", "/", "-pat", "EF", "photo.jpg"},
                 "[",
                 "]",
                 "/",
                 "EF",
                 "photo.jpg"},
        ScanCase{"OptionWithoutValueIsThePath", {"-pat"}, "", "", "|", "MIELF", "-pat"},
        ScanCase{"NoHelpOption", {"-h"}, "", "", "|", "MIELF", "-h"},
        ScanCase{"EmptyArgumentIsAnEmptyPath", {""}, "", "", "|", "MIELF", ""},
        ScanCase{"ValueIsAlsoThePath",
                 {"-pre", "photo.jpg"},
                 "photo.jpg",
                 "",
                 "|",
                 "MIELF",
                 "photo.jpg"},
        ScanCase{"OptionsAreCaseSensitive",
                 {"-Sep", "x", "-PRE", "y", "photo.jpg"},
                 "",
                 "",
                 "|",
                 "MIELF",
                 "photo.jpg"},
        ScanCase{"OptionsMatchWholeWords",
                 {"-prefix", "x", "-se", "y", "photo.jpg"},
                 "",
                 "",
                 "|",
                 "MIELF",
                 "photo.jpg"},
        ScanCase{"LastOccurrenceWins",
                 {"-sep", "a", "-sep", "b", "photo.jpg"},
                 "",
                 "",
                 "b",
                 "MIELF",
                 "photo.jpg"},
        ScanCase{"ValueThatSpellsAnOptionActsAsOne",
                 {"-sep", "-pat", "photo.jpg"},
                 "",
                 "",
                 "-pat",
                 "photo.jpg",
                 "photo.jpg"},
        ScanCase{"LastArgumentIsThePathEvenAfterAnOption",
                 {"photo.jpg", "-pat", "MI"},
                 "",
                 "",
                 "|",
                 "MI",
                 "MI"},
        ScanCase{"EmptyValues", {"-sep", "", "-pat", "", "photo.jpg"}, "", "", "", "", "photo.jpg"},
        ScanCase{"LongValueIsCut",
                 {"-pre", long300, "photo.jpg"},
                 cut255,
                 "",
                 "|",
                 "MIELF",
                 "photo.jpg"},
        // A path is kept whole: cut, it would name another file.
        ScanCase{"LongPathIsKeptWhole", {long300}, "", "", "|", "MIELF", long300}),
    [](const testing::TestParamInfo<ScanCase>& info) { return info.param.name; });
