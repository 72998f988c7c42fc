#pragma once

// The source formats the end-to-end tests make photos in, each through the library itself.
#include "damaged_variants.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

struct PhotoFormat {
    const char* name;
    const char* extension;
    std::function<void(const std::string&, const Exiv2::ExifData&)> makePhoto;
    damage::Container container;
};

// Names the format in gtest's messages instead of dumping its bytes.
inline void PrintTo(const PhotoFormat& format, std::ostream* stream) {
    *stream << format.name;
}

inline std::vector<PhotoFormat> photoFormats() {
    return {
        {"Jpeg", "jpg", fixtures::makeFixtureJpeg, damage::Container::Jpeg},
        {"Heic", "heic", fixtures::makeFixtureHeic, damage::Container::Bmff},
        {"Tiff", "tif", fixtures::makeFixtureTiff, damage::Container::Tiff},
        {"Png", "png", fixtures::makeFixturePng, damage::Container::Png},
        {"WebP", "webp", fixtures::makeFixtureWebp, damage::Container::Riff},
        {"Jpeg2000", "jp2", fixtures::makeFixtureJp2, damage::Container::Bmff},
    };
}

inline std::string photoFormatName(const ::testing::TestParamInfo<PhotoFormat>& info) {
    return info.param.name;
}
