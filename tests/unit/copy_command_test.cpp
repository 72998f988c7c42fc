#include "posix/copy_command.h"

#include "fixtures.h"
#include "process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

// Far beyond what starting a shell takes, even on a loaded machine.
constexpr milliseconds generousLimit{20000};

bool succeeds(const std::vector<std::string>& argv, const std::optional<std::string>& input,
              std::string& failure) {
    return runCopyCommand(argv, input, generousLimit, failure) == ProgramEnd::succeeded;
}

// Runs a shell line as the clipboard program; the program sees `file` as "$0".
bool runShellLine(const std::string& line, const std::string& file, const std::string& text,
                  std::string& failure) {
    return succeeds({"sh", "-c", line, file}, text, failure);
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
    EXPECT_TRUE(
        succeeds({"sh", "-c", "readlink /proc/$$/fd/0 > \"$0\"", received}, std::nullopt, failure))
        << failure;
    EXPECT_EQ(fixtures::readFileBytes(received), "/dev/null\n");
}

// A background process left by the program must not keep the caller's pipes open: output goes
// to /dev/null, errors to a file without a name.
TEST(RunCopyCommand, PutsTheProgramsOutputOnDevNullAndItsErrorsInAFileWithoutAName) {
    fixtures::TempDir folder;
    const std::string streams = folder.path("streams");
    std::string failure;

    // The shell's own descriptors, as the program received them.
    EXPECT_TRUE(runShellLine("s=$(readlink /proc/$$/fd/1 /proc/$$/fd/2); echo \"$s\" > \"$0\"",
                             streams, "", failure))
        << failure;
    EXPECT_EQ(fixtures::readFileBytes(streams), "/dev/null\n/memfd:program-errors (deleted)\n");
}

// Such a background process may still write errors after the program has returned: that must
// neither hold the caller up nor end the process with SIGPIPE. It goes on only once the caller
// has returned, when the test opens the pipe it waits on: a caller held up by it would never
// return, and fail at its limit.
TEST(RunCopyCommand, ABackgroundProcessWritingErrorsLaterNeitherHoldsTheCallerNorDies) {
    fixtures::TempDir folder;
    const std::string alive = folder.path("alive");
    const std::string goOn = alive + ".go-on";
    ASSERT_EQ(::mkfifo(goOn.c_str(), 0600), 0);
    std::string failure;

    EXPECT_TRUE(runShellLine("(read word < \"$0.go-on\"; echo later >&2; echo alive > \"$0\") & "
                             "exit 0",
                             alive, "", failure))
        << failure;

    EXPECT_FALSE(std::filesystem::exists(alive));
    std::ofstream(goOn) << "go on\n";
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            return std::filesystem::exists(alive) && fixtures::readFileBytes(alive) == "alive\n";
        },
        std::chrono::seconds(10)));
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
    EXPECT_EQ(runCopyCommand(GetParam().argv, "text", generousLimit, failure), ProgramEnd::failed);
    EXPECT_EQ(failure, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, RunCopyCommandFailure,
    ::testing::Values(
        FailureCase{"ExitStatus", {"sh", "-c", "exit 3"}, "sh failed (exit status 3)"},
        FailureCase{"Signal", {"sh", "-c", "kill -TERM $$"}, "sh was ended by signal 15"},
        // The program's own explanation: its first line with text, bounded, on one line.
        FailureCase{
            "Explanation",
            {"sh", "-c", "printf '\\n  This seat has no keyboard\\t\\r\\nmore\\n' >&2; exit 1"},
            "sh failed (exit status 1):   This seat has no keyboard"},
        FailureCase{"LongExplanation",
                    {"sh", "-c", "printf 'a%.0s' $(seq 200) >&2; exit 2"},
                    "sh failed (exit status 2): " + std::string(160, 'a')},
        // Cut before a letter that does not fit whole: \303\251 is é in UTF-8.
        FailureCase{"ExplanationCutBetweenLetters",
                    {"sh", "-c", "printf 'a%.0s' $(seq 159) >&2; printf '\\303\\251b' >&2; exit 2"},
                    "sh failed (exit status 2): " + std::string(159, 'a')},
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
