// The reads of a selection of photos: how many one run takes, each with the same settings, in
// the order given, and none started once the reads before it have used up the start limit.
#include "photo_read.h"

#include "fixtures.h"
#include "test_photos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::Photo;

class ReadSelection : public testing::Test {
protected:
    void SetUp() override {
        testsupport::makePhoto(Photo::Nikon, nikon);
        testsupport::makePhoto(Photo::JpegWithoutExif, plain);
        testsupport::makePhoto(Photo::Canon, canon);
        settings.pat.assign("MI");
        settings.sep.assign("/");
    }

    fixtures::TempDir folder;
    const std::string nikon = folder.path("nikon.jpg");
    const std::string plain = folder.path("plain.jpg");
    const std::string canon = folder.path("canon.jpg");
    RunSettings settings;
};

TEST_F(ReadSelection, ReadsEachPhotoInTheGivenOrderWithTheSameSettings) {
    const std::vector<PhotoRead> reads = readSelectionWithinBudget(settings, {nikon, plain, canon});

    ASSERT_EQ(reads.size(), 3u);
    EXPECT_TRUE(reads[0].read);
    EXPECT_STREQ(reads[0].line.c_str(), "NIKON D850 / ISO 400");
    EXPECT_FALSE(reads[1].read);
    EXPECT_EQ(reads[1].message, plain + ": No Exif data found in the file");
    EXPECT_TRUE(reads[2].read);
    EXPECT_STREQ(reads[2].line.c_str(), "Canon EOS 40D / ISO 100");
}

// A limit already spent when the first read ends: the first photo is read, as a run of one
// photo is, and each later one is named as not read.
TEST_F(ReadSelection, StartsNoReadOnceTheStartLimitIsSpent) {
    const std::vector<PhotoRead> reads =
        readSelectionWithinBudget(settings, {canon, nikon, plain}, std::chrono::milliseconds(0));

    ASSERT_EQ(reads.size(), 3u);
    EXPECT_TRUE(reads[0].read);
    EXPECT_STREQ(reads[0].line.c_str(), "Canon EOS 40D / ISO 100");
    for (const auto& [read, photo] : {std::pair{reads[1], nikon}, std::pair{reads[2], plain}}) {
        EXPECT_FALSE(read.read);
        EXPECT_EQ(read.message,
                  photo + ": Not read, as reading the photos before it took over 0 s");
    }
}

TEST(TooManyPhotos, RefusesMoreThanAHundredAndTakesAHundred) {
    for (const std::size_t count : {std::size_t{1}, std::size_t{100}}) {
        std::string message;
        EXPECT_FALSE(tooManyPhotos(count, message)) << count;
        EXPECT_EQ(message, "") << count;
    }
    std::string message;
    EXPECT_TRUE(tooManyPhotos(101, message));
    EXPECT_EQ(message, "Too many photos: 101 given, at most 100 at a time");
}

} // namespace
