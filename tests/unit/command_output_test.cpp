#include "command_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using std::chrono::milliseconds;

TEST(RunForOutput, GivesTheOutputOrWhatTheProgramSaidOfItsFailure) {
    std::string output;
    std::string failure;
    EXPECT_TRUE(
        runForOutput({"sh", "-c", "echo '(uint32 7,)'"}, milliseconds(20000), output, failure))
        << failure;
    EXPECT_EQ(output, "(uint32 7,)\n");

    EXPECT_FALSE(runForOutput({"sh", "-c", "echo first >&2; echo 'No such name' >&2; exit 1"},
                              milliseconds(20000), output, failure));
    EXPECT_EQ(failure, "sh: No such name");
}

} // namespace
