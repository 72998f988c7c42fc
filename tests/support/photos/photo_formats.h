#pragma once

// The source formats the end-to-end tests make photos in, each through the library itself.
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
};

// Names the format in gtest's messages instead of dumping its bytes.
inline void PrintTo(const PhotoFormat& format, std::ostream* stream) {
    *stream << format.name;
}

inline std::vector<PhotoFormat> photoFormats() {
    return {
        {"Jpeg", "jpg", fixtures::makeFixtureJpeg},  {"Heic", "heic", fixtures::makeFixtureHeic},
        {"Tiff", "tif", fixtures::makeFixtureTiff},  {"Png", "png", fixtures::makeFixturePng},
        {"WebP", "webp", fixtures::makeFixtureWebp}, {"Jpeg2000", "jp2", fixtures::makeFixtureJp2},
    };
}

inline std::string photoFormatName(const ::testing::TestParamInfo<PhotoFormat>& info) {
    return info.param.name;
}
