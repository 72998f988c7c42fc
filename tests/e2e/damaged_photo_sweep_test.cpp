// Photos cut short, with flipped bytes and with lying length fields, one source format per
// test: whatever the damage, shotnote ends by itself, quickly, with one of its two clean
// outcomes, and leaves no process behind but the one holder of the last successful run.
#include "damaged_variants.h"
#include "fixtures.h"
#include "photo_formats.h"
#include "process.h"
#include "process_inspection.h"
#include "shotnote_on_display.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace testsupport;

// A healthy run takes tens of milliseconds; this bound only tells a hang from a slow machine.
constexpr auto runLimit = std::chrono::seconds(5);
// Runs in flight at once: most of a successful run is spent waiting for the X server and the
// holder, not computing.
constexpr int parallelRuns = 3;

class DamagedPhotoSweep : public ::testing::TestWithParam<PhotoFormat> {};

// How each format's file is laid out around the Exif data, and the least number of variants of
// each family that its photo gives, so that a field walker that stops finding its fields shows.
// Cuts and flips are spread over every file alike. The Exif block, where a format carries it as
// a TIFF structure, holds two IFDs (IFD0: the model and the Exif IFD's offset; the Exif IFD:
// four entries) with four values beyond their entries (the model and three rationals). The
// containers hold the segments, chunks and boxes that the library writes for them. A PNG keeps
// the Exif block compressed in a text chunk, where no field can be found.
struct SweptFormat {
    damage::Container container;
    std::map<std::string, std::size_t> leastVariants;
};

const std::map<std::string, SweptFormat> sweptFormats = [] {
    const std::map<std::string, std::size_t> spread{{"truncation", 17}, {"inverted byte", 16}};
    std::map<std::string, std::size_t> exif = spread;
    exif.insert({{"TIFF first IFD offset", 3},
                 {"IFD entry count", 6},
                 {"IFD entry value count", 18},
                 {"IFD value offset", 16},
                 {"sub-IFD offset", 4},
                 {"next IFD offset", 6}});
    const auto with = [](std::map<std::string, std::size_t> families,
                         const std::map<std::string, std::size_t>& more) {
        families.insert(more.begin(), more.end());
        return families;
    };
    using damage::Container;
    return std::map<std::string, SweptFormat>{
        {"Jpeg", {Container::Jpeg, with(exif, {{"JPEG segment length", 25}})}},
        {"Heic",
         {Container::Bmff, with(exif, {{"BMFF box size", 35},
                                       {"BMFF iloc item count", 3},
                                       {"BMFF iloc extent count", 2},
                                       {"BMFF iloc extent offset", 5},
                                       {"BMFF iloc extent length", 5}})}},
        {"Tiff", {Container::Tiff, exif}},
        {"Png", {Container::Png, with(spread, {{"PNG chunk length", 25}})}},
        {"WebP", {Container::Riff, with(exif, {{"RIFF size", 5}, {"RIFF chunk size", 15}})}},
        {"Jpeg2000", {Container::Bmff, with(exif, {{"BMFF box size", 32}})}},
    };
}();

// The damaged variants of the format's photo of the Canon's Exif data, made in `folder`.
std::vector<damage::Variant> variantsOf(const PhotoFormat& format,
                                        const fixtures::TempDir& folder) {
    const std::string original = folder.path(std::string("original.") + format.extension);
    format.makePhoto(original, fixtures::canonExif());
    return damage::damagedVariants(fixtures::readFileBytes(original),
                                   sweptFormats.at(format.name).container);
}

TEST_P(DamagedPhotoSweep, VariantsOfEveryFamilyAreThere) {
    const PhotoFormat& format = GetParam();
    fixtures::TempDir folder;
    std::map<std::string, std::size_t> families;
    for (const damage::Variant& variant : variantsOf(format, folder)) {
        ++families[variant.family];
    }
    for (const auto& [family, least] : sweptFormats.at(format.name).leastVariants) {
        EXPECT_GE(families[family], least) << format.name << ": " << family;
    }
}

TEST_P(DamagedPhotoSweep, EveryVariantEndsCleanlyAndQuickly) {
    const PhotoFormat& format = GetParam();
    fixtures::TempDir folder;
    const std::vector<damage::Variant> variants = variantsOf(format, folder);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        paths.push_back(folder.path("variant" + std::to_string(i) + "." + format.extension));
        fixtures::writeFileBytes(paths.back(), variants[i].bytes);
    }
    std::unique_ptr<XvfbServer> server;
    try {
        server = std::make_unique<XvfbServer>();
    } catch (const std::exception& error) {
        FAIL() << "cannot start the X server for the test: " << error.what();
    }

    std::vector<RunResult> results(variants.size());
    std::atomic<std::size_t> nextVariant{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < parallelRuns; ++i) {
        workers.emplace_back([&] {
            for (std::size_t v = nextVariant++; v < variants.size(); v = nextVariant++) {
                results[v] = runShotnoteOn(server->display(), {paths[v]}, {}, runLimit);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }

    std::size_t successes = 0;
    for (std::size_t v = 0; v < variants.size(); ++v) {
        EXPECT_TRUE(endedCleanly(results[v]))
            << format.name << " variant " << v << ", " << variants[v].name;
        successes += results[v].exited && results[v].exitStatus == 0 ? 1 : 0;
    }
    // Each success replaced the previous holder; all but the last must have gone.
    EXPECT_TRUE(waitUntil([&] { return holdersOn(server->display()).size() <= 1; },
                          std::chrono::seconds(5)))
        << holdersOn(server->display()).size() << " holders alive after " << successes
        << " successful runs";
    EXPECT_TRUE(waitUntil([&] { return unreapedZombiesOn(server->display()).empty(); },
                          std::chrono::seconds(5)))
        << "a process of the test stays a zombie";
    // The undamaged parts of the sweep must still read: a sweep where everything fails would
    // say nothing about the success path.
    EXPECT_GT(successes, 0u) << "no variant of the " << format.name << " photo was read";
    std::cout << format.name << ": " << variants.size() << " variants, " << successes
              << " read successfully\n";
}

INSTANTIATE_TEST_SUITE_P(SourceFormats, DamagedPhotoSweep, ::testing::ValuesIn(photoFormats()),
                         photoFormatName);

} // namespace
