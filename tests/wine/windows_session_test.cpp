// The Windows session itself: what it seeds reads back, and the program's line reads back only
// when shotnote.exe placed it as CF_TEXT in its block of 257 bytes and as CF_UNICODETEXT alike.
#include "fixtures.h"
#include "platform_session.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ClipboardRead;

TEST(WindowsSession, SeededTextReadsBackAsIs) {
    const auto session = testsupport::startWindowsSession();
    const std::string text = "seed ✓ Jośé 日本";
    session->seedClipboard(text);
    EXPECT_EQ(session->readClipboard(), (ClipboardRead{0, text}));
}

TEST(WindowsSession, ProgramLineReadsBackInBothFormats) {
    fixtures::TempDir folder;
    const std::string photo = folder.path("canon.jpg");
    fixtures::makeFixtureJpeg(photo, fixtures::canonExif());
    const auto session = testsupport::startWindowsSession();
    session->seedClipboard("seed");

    const testsupport::RunResult run = session->runShotnote({session->programPath(photo)});

    ASSERT_TRUE(run.exited && run.exitStatus == 0) << run;
    EXPECT_EQ(session->readClipboard(),
              (ClipboardRead{0, "Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1"}));
}

} // namespace
