#include "compose.h"

#include "exiv2_release.h"
#include "fixtures.h"
#include "read_failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

const std::string canonLine = "Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1";

struct Framing {
    std::string pre, post, sep, pat;
};

RunSettings settingsWith(const Framing& framing) {
    RunSettings settings;
    settings.pre.assign(framing.pre.c_str());
    settings.post.assign(framing.post.c_str());
    settings.sep.assign(framing.sep.c_str());
    settings.pat.assign(framing.pat.c_str());
    return settings;
}

std::string compose(const Framing& framing, Exiv2::ExifData exif = fixtures::canonExif()) {
    TextField outputText;
    composeText(settingsWith(framing), exif, outputText);
    return outputText.c_str();
}

// The message of the library error raised by `action`, or a note that none was raised.
template <typename Action> std::string errorOf(Action action) {
    try {
        action();
    } catch (const LibraryError& error) {
        return error.what();
    }
    return "(no error raised)";
}

struct ComposeCase {
    const char* name;
    Framing framing;
    std::string expected;
};

class ComposeTextTest : public testing::TestWithParam<ComposeCase> {};

} // namespace

TEST_P(ComposeTextTest, WritesTheLine) {
    EXPECT_EQ(compose(GetParam().framing), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, ComposeTextTest,
    testing::Values(
        ComposeCase{"DefaultPattern", {"", "", "|", "MIELF"}, canonLine},
        ComposeCase{"LowerCaseLetters", {"", "", "|", "mielf"}, canonLine},
        ComposeCase{"OneLetterHasNoSeparator", {"", "", "|", "E"}, "1/160 s"},
        ComposeCase{"RepeatedLetter", {"", "", "|", "MM"}, "Canon EOS 40D | Canon EOS 40D"},
        ComposeCase{"OtherSeparator", {"", "", "/", "EF"}, "1/160 s / F7.1"},
        ComposeCase{"EmptySeparatorLeavesTwoBlanks", {"", "", "", "EF"}, "1/160 s  F7.1"},
        ComposeCase{"FramingAddsNoBlanks", {"[", "]", "|", "I"}, "[ISO 100]"},
        ComposeCase{"EmptyPatternIsTheFrameAlone", {"<", ">", "|", ""}, "<>"},
        ComposeCase{"EmptyEverything", {"", "", "|", ""}, ""}),
    [](const testing::TestParamInfo<ComposeCase>& info) { return info.param.name; });

TEST(ComposeTextLimitTest, ALongPreLeavesNoRoomForItems) {
    const std::string pre(255, 'p');
    EXPECT_EQ(compose({pre, "]", "|", "MIELF"}), pre);
}

TEST(ComposeTextLimitTest, AResultOfExactly255CharactersIsKeptWhole) {
    const std::string pre(255 - canonLine.size(), 'p');
    EXPECT_EQ(compose({pre, "", "|", "MIELF"}), pre + canonLine);
}

TEST(ComposeTextLimitTest, TextBeyond255CharactersIsDropped) {
    const std::string pre(250, 'p');
    EXPECT_EQ(compose({pre, "", "|", "MIELF"}), pre + "Canon");
}

TEST(ComposeTextLimitTest, NoItemFollowsAValueThatLostALetter) {
    // The value kept 254 bytes of its 256; the byte left over must not take a piece of an item.
    const std::string pre(254, 'p');
    EXPECT_EQ(compose({pre + "\xC3\xA9", "", "|", "MIELF"}), pre);
    // Cut inside the line itself: the three-byte letter is left out whole, the frame after it too.
    EXPECT_EQ(compose({std::string(240, 'p'), "]", "\xE6\x97\xA5", "MM"}),
              std::string(240, 'p') + "Canon EOS 40D ");
}

TEST(ComposeTextFailureTest, LetterOutsideTheTableFailsWhenItsTurnComes) {
    EXPECT_EQ(errorOf([] { compose({"", "", "|", "MX"}); }), "Invalin character in pattern.");
    EXPECT_EQ(errorOf([] { compose({"", "", "|", " "}); }), "Invalin character in pattern.");
}

TEST(ComposeTextFailureTest, AbsentEntryFailsWithValueNotSetBeforeALaterBadLetter) {
    const Exiv2::ExifData withoutIso =
        fixtures::withoutKey(fixtures::canonExif(), "Exif.Photo.ISOSpeedRatings");
    EXPECT_EQ(errorOf([&] { compose({"", "", "|", "IX"}, withoutIso); }), "Value not set");
    // The entries that are there still render.
    EXPECT_EQ(compose({"", "", "|", "MEF"}, withoutIso), "Canon EOS 40D | 1/160 s | F7.1");
}

// The error line stays "Value not set"; the entry travels with the error, for the notification.
TEST(ComposeTextFailureTest, AbsentEntryCarriesItsLetterKeyAndName) {
    const Exiv2::ExifData withoutIso =
        fixtures::withoutKey(fixtures::canonExif(), "Exif.Photo.ISOSpeedRatings");
    try {
        compose({"", "", "|", "mi"}, withoutIso);
        ADD_FAILURE() << "composed a line without the ISO entry";
    } catch (const std::exception& error) {
        const ReadFailureCause cause = readFailureCause(error);
        EXPECT_EQ(cause.problem, ReadProblem::missingEntry);
        EXPECT_EQ(cause.letter, 'I');
        EXPECT_EQ(cause.key, "Exif.Photo.ISOSpeedRatings");
        EXPECT_EQ(cause.name, "ISO speed");
    }
}

namespace {

struct RenderCase {
    const char* name;
    char letter;
    const char* key;
    const char* type;
    const char* value;
    std::string expected;
};

class RenderItemTest : public testing::TestWithParam<RenderCase> {};

} // namespace

// How each value reads is the library's rendering; these pin the linked release's.
TEST_P(RenderItemTest, RendersTheLibrarysText) {
    const RenderCase& item = GetParam();
    Exiv2::ExifData exif;
    const std::unique_ptr<Exiv2::Value> value = createValue(Exiv2::TypeInfo::typeId(item.type));
    value->read(item.value);
    exif.add(Exiv2::ExifKey(item.key), value.get());
    EXPECT_EQ(renderItem(item.letter, exif), item.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, RenderItemTest,
    testing::Values(
        RenderCase{"ModelKeepsTrailingBlanks", 'M', "Exif.Image.Model", "Ascii", "EOS 5D  ",
                   "EOS 5D  "},
        RenderCase{"IsoFirstComponent", 'i', "Exif.Photo.ISOSpeedRatings", "Short", "100 200",
                   "ISO 100"},
        RenderCase{"IsoWithoutComponentsKeepsItsLabel", 'I', "Exif.Photo.ISOSpeedRatings", "Short",
                   "", "ISO "},
        RenderCase{"ExposureFraction", 'E', "Exif.Photo.ExposureTime", "Rational", "10/600",
                   "1/60 s"},
        RenderCase{"ExposureSeconds", 'E', "Exif.Photo.ExposureTime", "Rational", "2/1", "2 s"},
        RenderCase{"ExposureFractionalSeconds", 'E', "Exif.Photo.ExposureTime", "Rational", "15/10",
                   "1.5 s"},
        RenderCase{"FocalLengthOneDecimal", 'L', "Exif.Photo.FocalLength", "Rational", "50/1",
                   "50.0 mm"},
        RenderCase{"FocalLengthZeroDenominator", 'L', "Exif.Photo.FocalLength", "Rational", "50/0",
                   "(50/0)"},
        RenderCase{"FNumberTwoDigits", 'F', "Exif.Photo.FNumber", "Rational", "28/10", "F2.8"},
        RenderCase{"FNumberWhole", 'f', "Exif.Photo.FNumber", "Rational", "80/10", "F8"},
        RenderCase{"FNumberZeroDenominator", 'F', "Exif.Photo.FNumber", "Rational", "11/0",
                   "(11/0)"}),
    [](const testing::TestParamInfo<RenderCase>& info) { return info.param.name; });

TEST(RenderItemTest, NoFormattingCarriesOverToTheNextItem) {
    Exiv2::ExifData exif;
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(80, 10);
    // The focal length's printer leaves a fixed one-decimal format behind on its stream.
    EXPECT_EQ(compose({"", "", "|", "LF"}, exif), "50.0 mm | F8");
}

namespace {

class OpenExifTest : public testing::Test {
protected:
    static std::unique_ptr<Exiv2::Image> open(const std::string& path) { return openExif(path); }

    static std::string openError(const std::string& path) {
        return errorOf([&] { open(path); });
    }

    fixtures::TempDir folder;
};

} // namespace

TEST_F(OpenExifTest, OpensAPhotoWithExif) {
    const std::string path = folder.path("canon.jpg");
    fixtures::makeFixtureJpeg(path, fixtures::canonExif());
    EXPECT_EQ(open(path)->exifData()["Exif.Image.Model"].toString(), "Canon EOS 40D");
}

namespace {

struct ContainerCase {
    const char* name;
    std::function<void(const std::string&)> make;
};

void PrintTo(const ContainerCase& container, std::ostream* stream) {
    *stream << container.name;
}

std::string containerName(const testing::TestParamInfo<ContainerCase>& info) {
    return info.param.name;
}

class OpenExifPhotoContainerTest : public OpenExifTest,
                                   public testing::WithParamInterface<ContainerCase> {};
class OpenExifVideoTest : public OpenExifTest, public testing::WithParamInterface<ContainerCase> {};

ContainerCase heif(const char* name, const std::string& brand) {
    return {name, [brand](const std::string& path) {
                fixtures::makeFixtureHeif(path, fixtures::canonExif(), brand);
            }};
}

ContainerCase video(const char* name, fixtures::VideoContainer container) {
    return {name,
            [container](const std::string& path) { fixtures::makeVideoHeader(path, container); }};
}

} // namespace

// Photos of the ISO base media family and of RIFF share their containers with movies; they are
// photos all the same, and are read.
TEST_P(OpenExifPhotoContainerTest, ReadsTheExif) {
    const std::string path = folder.path("photo");
    GetParam().make(path);
    EXPECT_EQ(open(path)->exifData()["Exif.Photo.FNumber"].toString(), "71/10");
}

INSTANTIATE_TEST_SUITE_P(
    SharedWithMovies, OpenExifPhotoContainerTest,
    testing::Values(heif("Heic", "heic"), heif("Avif", "avif"), heif("CanonCr3", "crx "),
                    ContainerCase{"JpegXl",
                                  [](const std::string& path) {
                                      fixtures::makeFixtureJxl(path, fixtures::canonExif());
                                  }},
                    ContainerCase{"WebP",
                                  [](const std::string& path) {
                                      fixtures::makeFixtureWebp(path, fixtures::canonExif());
                                  }}),
    containerName);

// The library's video readers are never entered: they have corrupted memory and looped forever
// on damaged movies, and a movie holds no photo's shooting data anyway.
TEST_P(OpenExifVideoTest, IsRefusedBeforeItIsRead) {
    const std::string path = folder.path("movie");
    GetParam().make(path);
    EXPECT_EQ(openError(path), path + ": The file is a video, not a photo");
}

INSTANTIATE_TEST_SUITE_P(Containers, OpenExifVideoTest,
                         testing::Values(video("Mp4", fixtures::VideoContainer::Mp4),
                                         video("M4v", fixtures::VideoContainer::M4v),
                                         video("ThreeGp", fixtures::VideoContainer::ThreeGp),
                                         video("QuickTime", fixtures::VideoContainer::QuickTime),
                                         video("Avi", fixtures::VideoContainer::Avi),
                                         video("Matroska", fixtures::VideoContainer::Matroska),
                                         video("WebM", fixtures::VideoContainer::WebM),
                                         video("Asf", fixtures::VideoContainer::Asf)),
                         containerName);

TEST_F(OpenExifTest, PhotoWithoutExifFailsWithItsPath) {
    const std::string jpeg = folder.path("plain.jpg");
    const std::string bmp = folder.path("plain.bmp");
    fixtures::makeFixtureJpeg(jpeg, {});
    fixtures::makeFixtureBmp(bmp);
    EXPECT_EQ(openError(jpeg), jpeg + ": No Exif data found in the file");
    EXPECT_EQ(openError(bmp), bmp + ": No Exif data found in the file");
}

TEST_F(OpenExifTest, UnreadableFilesFailWithTheLibrarysMessage) {
    const std::string empty = folder.path("empty.jpg");
    const std::string cut = folder.path("cut.jpg");
    fixtures::makeEmptyFile(empty);
    fixtures::makeFixtureJpeg(folder.path("whole.jpg"), fixtures::canonExif());
    fixtures::cutInsideExifBlock(folder.path("whole.jpg"), cut);

    const std::string unknown = folder.path("unknown.jpg");
    fixtures::writeFileBytes(unknown, "plain text, not a photo\n");
    EXPECT_EQ(openError(unknown), unknown + ": The file contains data of an unknown image type");
    EXPECT_EQ(openError(empty), "Failed to read input data");
    EXPECT_EQ(openError(cut), "Failed to read image data");
    const std::string missing = folder.path("missing.jpg");
    EXPECT_EQ(openError(missing),
              missing + ": Failed to open the data source: No such file or directory (errno = 2)");
}

TEST_F(OpenExifTest, ThePathIsAlwaysALocalFile) {
    // The library's own path handling would read standard input, decode the data URI or go
    // to the network for these; each must instead be a file name that does not exist here.
    for (const std::string path :
         {"-", "data:image/jpeg;base64,/9j/4AAQ", "http://127.0.0.1:9/photo.jpg"}) {
        EXPECT_EQ(openError(path),
                  path + ": Failed to open the data source: No such file or directory (errno = 2)");
    }
}
