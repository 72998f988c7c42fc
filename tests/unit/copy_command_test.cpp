#include "copy_command.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// Runs a shell line as the clipboard program; the program sees `file` as "$0".
bool runShellLine(const std::string& line, const std::string& file, const std::string& text,
                  std::string& failure) {
    return runCopyCommand({"sh", "-c", line, file}, text, failure);
}

TEST(RunCopyCommand, GivesTheWholeTextOnStandardInputAndNothingMore) {
    fixtures::TempDir folder;
    const std::string received = folder.path("received");
    for (const std::string& text :
         {std::string("Canon EOS 40D | F7.1"), std::string(256, 'a'), std::string()}) {
        SCOPED_TRACE(text.size());
        std::string failure;
        EXPECT_TRUE(runShellLine("cat > \"$0\"", received, text, failure)) << failure;
        EXPECT_EQ(fixtures::readFileBytes(received), text);
    }
}

TEST(RunCopyCommand, WithoutInputGivesDevNull) {
    fixtures::TempDir folder;
    const std::string received = folder.path("received");
    std::string failure;
    EXPECT_TRUE(runCopyCommand({"sh", "-c", "readlink /proc/$$/fd/0 > \"$0\"", received},
                               std::nullopt, failure))
        << failure;
    EXPECT_EQ(fixtures::readFileBytes(received), "/dev/null\n");
}

// A background process left by the program must not keep the caller's pipes open.
TEST(RunCopyCommand, PutsTheProgramsOutputStreamsOnDevNull) {
    fixtures::TempDir folder;
    const std::string streams = folder.path("streams");
    std::string failure;

    // The shell's own descriptors, as the program received them.
    EXPECT_TRUE(runShellLine("s=$(readlink /proc/$$/fd/1 /proc/$$/fd/2); echo \"$s\" > \"$0\"",
                             streams, "", failure))
        << failure;
    EXPECT_EQ(fixtures::readFileBytes(streams), "/dev/null\n/dev/null\n");
}

struct FailureCase {
    const char* name;
    std::vector<std::string> argv;
    std::string reason;
};

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const FailureCase& failureCase, std::ostream* stream) {
    *stream << failureCase.name;
}

class RunCopyCommandFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RunCopyCommandFailure, SaysWhy) {
    std::string failure;
    EXPECT_FALSE(runCopyCommand(GetParam().argv, "text", failure));
    EXPECT_EQ(failure, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, RunCopyCommandFailure,
    ::testing::Values(
        FailureCase{"ExitStatus", {"sh", "-c", "exit 3"}, "sh failed (exit status 3)"},
        FailureCase{"Signal", {"sh", "-c", "kill -TERM $$"}, "sh was ended by signal 15"},
        FailureCase{"NotInstalled",
                    {"shotnote-no-such-program"},
                    "cannot run shotnote-no-such-program: No such file or directory"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(ProgramInstalled, LooksBareNamesUpInPathAndTakesPathsAsTheyAre) {
    EXPECT_TRUE(programInstalled("sh"));
    EXPECT_TRUE(programInstalled("/bin/sh"));
    EXPECT_FALSE(programInstalled("shotnote-no-such-program"));
    EXPECT_FALSE(programInstalled("/bin/shotnote-no-such-program"));
    // A file that is there but cannot be run.
    fixtures::TempDir folder;
    const std::string plainFile = folder.path("plain");
    fixtures::writeFileBytes(plainFile, "text");
    ASSERT_EQ(::chmod(plainFile.c_str(), 0644), 0);
    EXPECT_FALSE(programInstalled(plainFile));
}

} // namespace
