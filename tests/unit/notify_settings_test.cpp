#include "notify_settings.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

// The settings after a file's text, or the line and what is wrong with it.
struct TextCase {
    const char* name;
    std::string text;
    bool accepted;
    std::string pre, post, sep, pat; // when accepted
    int line;                        // when refused
    std::string problem;
};

TextCase accepts(const char* name, std::string text, std::string pre, std::string post,
                 std::string sep, std::string pat) {
    return {name, std::move(text), true, pre, post, sep, pat, 0, ""};
}

TextCase refuses(const char* name, std::string text, int line, std::string problem) {
    return {name, std::move(text), false, "", "", "", "", line, std::move(problem)};
}

void PrintTo(const TextCase& textCase, std::ostream* stream) {
    *stream << textCase.name;
}

class ApplySettingsTextTest : public testing::TestWithParam<TextCase> {};

} // namespace

TEST_P(ApplySettingsTextTest, ReadsOptionsAsACommandLineGivesThem) {
    const TextCase& expected = GetParam();
    RunSettings settings;
    SettingsProblem problem;
    const bool accepted = applySettingsText(expected.text, settings, problem);
    ASSERT_EQ(accepted, expected.accepted) << "line " << problem.line << ": " << problem.what;
    if (!accepted) {
        EXPECT_EQ(problem.line, expected.line);
        EXPECT_EQ(problem.what, expected.problem);
        return;
    }
    EXPECT_EQ(settings.pre.c_str(), expected.pre);
    EXPECT_EQ(settings.post.c_str(), expected.post);
    EXPECT_EQ(settings.sep.c_str(), expected.sep);
    EXPECT_EQ(settings.pat.c_str(), expected.pat);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplySettingsTextTest,
    testing::Values(
        accepts("Empty", "", "", "", "|", "MIELF"),
        accepts("OneLine", "-pat EF -sep /\n", "", "", "/", "EF"),
        accepts("LinesCommentsAndBlankLines",
                "# the exposure alone\n\n  -pat EF   # time and f-number\n\t-sep /", "", "", "/",
                "EF"),
        accepts("DoubleQuotesKeepBlanks", "-pre \"Shot with \" -post \" .\"", "Shot with ", " .",
                "|", "MIELF"),
        accepts("SingleQuotesKeepDoubleOnes", "-sep '\"'", "", "", "\"", "MIELF"),
        accepts("EmptyValue", "-sep \"\"", "", "", "", "MIELF"),
        accepts("QuotedAndUnquotedPartsMakeOneWord", "-pre a\"b c\"d", "ab cd", "", "|", "MIELF"),
        accepts("HashInsideAWordOrQuotesIsText", "-sep a#b\n-pre \"#\"", "#", "", "a#b", "MIELF"),
        accepts("LaterLineWins", "-pat M\n-pat EF", "", "", "|", "EF"),
        accepts("WindowsLineEndsAndByteOrderMark", "\xEF\xBB\xBF-pat EF\r\n-sep \xC2\xB7\r\n", "",
                "", "\xC2\xB7", "EF"),
        refuses("UnknownOption", "-pat EF\n-bogus 1", 2, "unknown option -bogus"),
        refuses("WordThatIsNoOption", "-pat EF photo.jpg", 1, "unknown option photo.jpg"),
        refuses("OptionWithoutItsValue", "-sep /\n-pat\nEF", 2,
                "the option -pat needs a value on its line"),
        refuses("CommentWhereTheValueShouldBe", "-sep # slash", 1,
                "the option -sep needs a value on its line"),
        refuses("UnbalancedDoubleQuote", "\n\n-pre \"Shot with", 3,
                "the quote \" is not closed on its line"),
        refuses("UnbalancedSingleQuote", "-post 'x\n'", 1, "the quote ' is not closed on its line"),
        refuses("Latin1Byte", "-pat M\n-sep \xB7", 2,
                "the line holds bytes that are not UTF-8 text; save the file as UTF-8"),
        refuses("ZeroByte", std::string("-sep a\0b", 8), 1,
                "the line holds bytes that are not UTF-8 text; save the file as UTF-8"),
        refuses("Utf16", std::string("\xFF\xFE-\0p\0", 6), 1,
                "the file is saved as UTF-16; save it as UTF-8")),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// The file on disk: what is not there is no error, what cannot be a settings file is.
class ApplySettingsFileTest : public testing::Test {
protected:
    void write(const std::string& name, const std::string& text) {
        std::ofstream(folder.path(name), std::ios::binary) << text;
    }
    bool apply(const std::string& name) {
        return applySettingsFile(folder.path(name), settings, problem);
    }

    fixtures::TempDir folder;
    RunSettings settings;
    SettingsProblem problem;
};

TEST_F(ApplySettingsFileTest, MissingFileLeavesTheSettingsAlone) {
    EXPECT_TRUE(apply("notify.conf"));
    EXPECT_STREQ(settings.pat.c_str(), "MIELF");
    EXPECT_STREQ(settings.sep.c_str(), "|");
}

TEST_F(ApplySettingsFileTest, FileAppliesAndAProblemNamesTheFileAndLine) {
    write("notify.conf", "-pat EF -sep /\n");
    EXPECT_TRUE(apply("notify.conf"));
    EXPECT_STREQ(settings.pat.c_str(), "EF");

    write("bad.conf", "# mine\n-bogus x\n");
    EXPECT_FALSE(apply("bad.conf"));
    EXPECT_EQ(settingsProblemMessage(problem),
              folder.path("bad.conf") + ", line 2: unknown option -bogus");
}

TEST_F(ApplySettingsFileTest, FileAtTheLimitIsReadAndALargerOneRefused) {
    std::string text = "-pat EF";
    text += std::string(settingsFileLimit - text.size(), ' ');
    write("limit.conf", text);
    EXPECT_TRUE(apply("limit.conf"));
    EXPECT_STREQ(settings.pat.c_str(), "EF");

    write("large.conf", text + " ");
    EXPECT_FALSE(apply("large.conf"));
    EXPECT_EQ(settingsProblemMessage(problem),
              folder.path("large.conf") + ": the file is larger than 64 KiB, too large to be a "
                                          "settings file");
}

TEST_F(ApplySettingsFileTest, FolderIsRefused) {
    ASSERT_EQ(::mkdir(folder.path("notify.conf").c_str(), 0700), 0);
    EXPECT_FALSE(apply("notify.conf"));
    EXPECT_EQ(settingsProblemMessage(problem),
              folder.path("notify.conf") + ": this is a folder, not a settings file");
}

TEST_F(ApplySettingsFileTest, UnreadableFileIsRefused) {
    write("notify.conf", "-pat EF\n");
    ASSERT_EQ(::chmod(folder.path("notify.conf").c_str(), 0), 0);
    const auto refused = [this] {
        return !apply("notify.conf") &&
               settingsProblemMessage(problem) ==
                   folder.path("notify.conf") + ": the file cannot be read: Permission denied" &&
               std::string(settings.pat.c_str()) == "MIELF";
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(refused()) << settingsProblemMessage(problem);
        return;
    }
    // The superuser reads a file whatever its mode, so the read is made as the unprivileged
    // user nobody, in a child process of its own.
    ASSERT_EQ(::chmod(folder.root().c_str(), 0755), 0);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        constexpr uid_t nobody = 65534;
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
            ::_exit(2);
        }
        ::_exit(refused() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the read as nobody: exit status " << WEXITSTATUS(status)
        << " (1: not refused as expected, 2: cannot become nobody)";
}

// A file that opens but whose read fails, as on a damaged disk: the process's own memory file
// has nothing mapped at its first address, and reading there fails with an I/O error.
TEST_F(ApplySettingsFileTest, FileWhoseReadFailsIsRefused) {
    ASSERT_EQ(::symlink("/proc/self/mem", folder.path("notify.conf").c_str()), 0);
    EXPECT_FALSE(apply("notify.conf"));
    EXPECT_EQ(settingsProblemMessage(problem),
              folder.path("notify.conf") + ": the file cannot be read: Input/output error");
}

// Where the file is looked for on freedesktop systems: XDG_CONFIG_HOME when it is an absolute
// path, else ~/.config; nowhere without an absolute home.
struct LocationCase {
    const char* name;
    const char* configHome; // nullptr: unset
    const char* home;       // nullptr: unset
    std::optional<std::string> expected;
};

class SettingsLocationTest : public testing::TestWithParam<LocationCase> {
protected:
    void TearDown() override {
        restore("XDG_CONFIG_HOME", savedConfigHome);
        restore("HOME", savedHome);
    }

    static std::optional<std::string> saved(const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    static void set(const char* name, const char* value) {
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        set(name, value ? value->c_str() : nullptr);
    }

    const std::optional<std::string> savedConfigHome = saved("XDG_CONFIG_HOME");
    const std::optional<std::string> savedHome = saved("HOME");
};

TEST_P(SettingsLocationTest, FollowsTheBaseDirectoryRules) {
    set("XDG_CONFIG_HOME", GetParam().configHome);
    set("HOME", GetParam().home);
    const std::optional<std::filesystem::path> location = notifySettingsLocation();
    if (GetParam().expected) {
        ASSERT_TRUE(location.has_value());
        EXPECT_EQ(location->string(), *GetParam().expected);
    } else {
        EXPECT_FALSE(location.has_value()) << location->string();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Locations, SettingsLocationTest,
    testing::Values(LocationCase{"ConfigHome", "/cfg", "/home/ann", "/cfg/shotnote/notify.conf"},
                    LocationCase{"RelativeConfigHomeIsIgnored", "cfg", "/home/ann",
                                 "/home/ann/.config/shotnote/notify.conf"},
                    LocationCase{"NoConfigHome", nullptr, "/home/ann",
                                 "/home/ann/.config/shotnote/notify.conf"},
                    LocationCase{"NoAbsoluteHome", nullptr, "ann", std::nullopt},
                    LocationCase{"Nothing", nullptr, nullptr, std::nullopt}),
    [](const testing::TestParamInfo<LocationCase>& info) { return info.param.name; });
