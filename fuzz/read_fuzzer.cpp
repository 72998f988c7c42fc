// Fuzzes the read path of a run: the input bytes are written as a photo file, which is then
// opened, read and composed with the program's own functions, as the entry routine does. Any
// exception that the entry routine's handler would not catch escapes and ends the run.
#include "compose.h"
#include "exiv2_release.h"
#include "run_settings.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

const std::string& photoPath() {
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder != nullptr ? folder : "/tmp") + "/shotnote-fuzz-" +
               std::to_string(::getpid()) + ".photo";
    }();
    return path;
}

void removePhoto() {
    std::remove(photoPath().c_str());
}

void writePhoto(const uint8_t* data, std::size_t size) {
    std::ofstream out(photoPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        std::abort();
    }
}

// The library is not instrumented, so the fuzzer sees no difference between inputs that take
// different paths inside it. What the library reports back stands in for its coverage: the
// image type, the error code and the Exif entries found each mark a counter of their own in
// libFuzzer's extra counters.
__attribute__((section("__libfuzzer_extra_counters"))) uint8_t libraryOutcomes[4096];

void noteOutcome(std::size_t region, std::size_t value) {
    const std::size_t slot = (region * 1024 + value % 1024) % sizeof libraryOutcomes;
    libraryOutcomes[slot] = static_cast<uint8_t>(libraryOutcomes[slot] + 1);
}

void noteImage(Exiv2::Image& image) {
    noteOutcome(0, std::hash<std::string>{}(image.mimeType()));
    for (const Exiv2::Exifdatum& entry : image.exifData()) {
        noteOutcome(1, entry.tag() * 31u + static_cast<std::size_t>(entry.ifdId()));
        noteOutcome(2, entry.typeId() * 64u + std::min<std::size_t>(entry.count(), 63));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    std::atexit(removePhoto);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    writePhoto(data, size);
    RunSettings settings;
    settings.file = photoPath();

    try {
        std::unique_ptr<Exiv2::Image> image = openExif(settings.file);
        noteImage(*image);
        // The default pattern as a run has it, then each letter on its own, so that every
        // item's printer meets the photo even when an earlier entry is missing.
        for (const char* pattern : {"MIELF", "M", "I", "E", "L", "F"}) {
            settings.pat.assign(pattern);
            TextField outputText;
            try {
                composeText(settings, image->exifData(), outputText);
            } catch (const LibraryError& error) {
                noteOutcome(3, static_cast<std::size_t>(error.code()));
            }
        }
    } catch (const LibraryError& error) {
        noteOutcome(3, static_cast<std::size_t>(error.code()) + 128);
    } catch (const std::exception&) {
        // The entry routine reports these too: a damaged photo can make the library fail so.
    }
    return 0;
}
