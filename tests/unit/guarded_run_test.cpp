#include "guarded_run.h"

#include "exiv2_release.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <type_traits>

namespace {

// The run has one handler, of std::exception: the library's error must be one on both of its
// release lines (0.27's Exiv2::AnyError, 0.28's Exiv2::Error), or it would escape the handler.
static_assert(std::is_base_of_v<std::exception, LibraryError>);

// What the run's one handler reports for `settings`, or a note that nothing was raised.
std::string handledMessage(const RunSettings& settings) {
    TextField outputText;
    try {
        readShootingData(settings, outputText);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(nothing raised; the line was " + std::string(outputText.c_str()) + ")";
}

} // namespace

TEST(ReadShootingDataTest, ComposesTheLineOfThePhoto) {
    fixtures::TempDir folder;
    RunSettings settings;
    settings.file = folder.path("photo.jpg");
    fixtures::makeFixtureJpeg(settings.file, fixtures::canonExif());

    TextField outputText;
    readShootingData(settings, outputText);
    EXPECT_STREQ(outputText.c_str(), "Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1");
}

TEST(ReadShootingDataTest, RaisesTheLibrarysErrorsAsStandardExceptions) {
    fixtures::TempDir folder;
    RunSettings settings;
    settings.file = folder.path("missing.jpg");
    EXPECT_EQ(handledMessage(settings),
              settings.file +
                  ": Failed to open the data source: No such file or directory (errno = 2)");

    settings.file = folder.path("photo.jpg");
    fixtures::makeFixtureJpeg(settings.file, fixtures::canonExif());
    settings.pat.assign("MX");
    EXPECT_EQ(handledMessage(settings), "Invalin character in pattern.");
}
