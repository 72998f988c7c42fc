// Fuzzes the read path of a run: the input bytes are written as a photo file, which is then
// opened, read and composed with the program's own functions, as the entry routine does. Any
// exception that the entry routine's handler would not catch escapes and ends the run.
#include "compose.h"
#include "run_settings.h"

#include <exiv2/exiv2.hpp>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    std::atexit(removePhoto);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    writePhoto(data, size);
    RunSettings settings;
    settings.file.assign(photoPath().c_str());

    try {
        std::unique_ptr<Exiv2::Image> image = openExif(settings.file);
        // The default pattern as a run has it, then each letter on its own, so that every
        // item's printer meets the photo even when an earlier entry is missing.
        for (const char* pattern : {"MIELF", "M", "I", "E", "L", "F"}) {
            settings.pat.assign(pattern);
            TextField outputText;
            try {
                composeText(settings, image->exifData(), outputText);
            } catch (const Exiv2::AnyError&) {
            }
        }
    } catch (const Exiv2::AnyError&) {
    } catch (const std::exception&) {
        // The entry routine reports these too: a damaged photo can make the library fail so.
    }
    return 0;
}
