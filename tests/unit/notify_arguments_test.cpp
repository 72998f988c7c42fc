#include "notify_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct NotifyCase {
    const char* name;
    std::vector<std::string> arguments; // after the program's name
    // Accepted: the settings and the photos in their order. Refused: the problem.
    bool accepted;
    std::string pre, post, sep, pat;
    std::vector<std::string> photos;
    std::string problem;
};

NotifyCase accepts(const char* name, std::vector<std::string> arguments, std::string pre,
                   std::string post, std::string sep, std::string pat,
                   std::vector<std::string> photos) {
    return {name, std::move(arguments), true, pre, post, sep, pat, std::move(photos), ""};
}

NotifyCase refuses(const char* name, std::vector<std::string> arguments, std::string problem) {
    return {name, std::move(arguments), false, "", "", "", "", {}, std::move(problem)};
}

class ScanNotifyArgumentsTest : public testing::TestWithParam<NotifyCase> {};

} // namespace

TEST_P(ScanNotifyArgumentsTest, ReadsOptionsThenPhotos) {
    const NotifyCase& expected = GetParam();
    std::vector<std::string> arguments = expected.arguments;
    arguments.insert(arguments.begin(), "shotnote-notify");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    NotifyArguments scanned;
    std::string problem;
    const bool accepted =
        scanNotifyArguments(static_cast<int>(arguments.size()), argv.data(), scanned, problem);
    ASSERT_EQ(accepted, expected.accepted) << problem;
    if (!accepted) {
        EXPECT_EQ(problem, expected.problem);
        return;
    }
    EXPECT_EQ(scanned.settings.pre.c_str(), expected.pre);
    EXPECT_EQ(scanned.settings.post.c_str(), expected.post);
    EXPECT_EQ(scanned.settings.sep.c_str(), expected.sep);
    EXPECT_EQ(scanned.settings.pat.c_str(), expected.pat);
    EXPECT_EQ(scanned.photos, expected.photos);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, ScanNotifyArgumentsTest,
    testing::Values(
        accepts("OnePhotoWithTheDefaults", {"a.jpg"}, "", "", "|", "MIELF", {"a.jpg"}),
        accepts("SeveralPhotosInTheirOrder", {"c.jpg", "a.jpg", "b.jpg"}, "", "", "|", "MIELF",
                {"c.jpg", "a.jpg", "b.jpg"}),
        accepts("AllFourOptions",
                {"-pre", "[", "-post", "]", "-sep", "/", "-pat", "MEF", "a.jpg", "b.jpg"}, "[", "]",
                "/", "MEF", {"a.jpg", "b.jpg"}),
        // A value is taken whatever it looks like, as shotnote takes it.
        accepts("ValueThatLooksLikeAnOption", {"-sep", "-pat", "a.jpg"}, "", "", "-pat", "MIELF",
                {"a.jpg"}),
        accepts("EmptyValue", {"-sep", "", "a.jpg"}, "", "", "", "MIELF", {"a.jpg"}),
        accepts("LastOccurrenceWins", {"-sep", "a", "-sep", "b", "a.jpg"}, "", "", "b", "MIELF",
                {"a.jpg"}),
        accepts("PhotoNamedLikeAnOptionWithItsFolder", {"./-pat"}, "", "", "|", "MIELF",
                {"./-pat"}),
        // Every argument from the first photo on is a photo, whatever it looks like.
        accepts("PhotosNamedLikeOptionsAfterTheFirst",
                {"-sep", "/", "a.jpg", "-pat X.jpg", "--help", "-pat", "M"}, "", "", "/", "MIELF",
                {"a.jpg", "-pat X.jpg", "--help", "-pat", "M"}),
        refuses("NoArgument", {}, "no photo given"),
        refuses("OptionsButNoPhoto", {"-pat", "MEF"}, "no photo given"),
        refuses("OptionWithoutValue", {"-pat"}, "the option -pat needs a value"),
        refuses("UnknownOption", {"-h", "a.jpg"}, "unknown option -h"),
        refuses("UnknownOptionAtTheEnd", {"-x"}, "unknown option -x"),
        refuses("OptionsAreCaseSensitive", {"-PAT", "M", "a.jpg"}, "unknown option -PAT"),
        refuses("OptionsMatchWholeWords", {"-pattern", "M", "a.jpg"}, "unknown option -pattern")),
    [](const testing::TestParamInfo<NotifyCase>& info) { return info.param.name; });
