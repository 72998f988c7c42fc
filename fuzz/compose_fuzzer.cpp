// Fuzzes the argument scan and the composition of the line: an argument vector and a set of
// Exif entries, both made from the input bytes, go through scanArguments and composeText.
// Every text field must stay zero-terminated within its 256 bytes, the line must be exactly
// what the bounded appends of its pieces give, and the only exception allowed out of the
// composition is the library's error.
#include "compose.h"
#include "run_settings.h"
#include "shotnote.h"

#include <exiv2/exiv2.hpp>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const optionWords[] = {"-pre", "-post", "-sep", "-pat", "-PRE", "-prefix", ""};

const char* const entryKeys[] = {
    "Exif.Image.Model",         "Exif.Photo.ISOSpeedRatings",
    "Exif.Photo.ExposureTime",  "Exif.Photo.FocalLength",
    "Exif.Photo.FNumber",       "Exif.Image.Make",
    "Exif.Photo.ApertureValue", "Exif.Photo.UserComment",
    "Exif.Image.ExifTag",       "Exif.Photo.ShutterSpeedValue",
};

const Exiv2::TypeId valueTypes[] = {
    Exiv2::unsignedByte,   Exiv2::asciiString,      Exiv2::unsignedShort,
    Exiv2::unsignedLong,   Exiv2::unsignedRational, Exiv2::signedByte,
    Exiv2::undefined,      Exiv2::signedShort,      Exiv2::signedLong,
    Exiv2::signedRational, Exiv2::tiffFloat,        Exiv2::tiffDouble,
    Exiv2::tiffIfd,        Exiv2::unsignedLongLong, Exiv2::signedLongLong,
    Exiv2::tiffIfd8,       Exiv2::string,           Exiv2::date,
    Exiv2::time,           Exiv2::comment,          Exiv2::directory,
    Exiv2::xmpText,        Exiv2::langAlt,
};

void requireField(const TextField& field) {
    // The terminating zero must lie within the field's own bytes, and size() must find it.
    const void* end = std::memchr(field.c_str(), '\0', TextField::capacity + 1);
    if (end == nullptr || field.size() != std::strlen(field.c_str()) ||
        field.size() > TextField::capacity) {
        std::abort();
    }
}

// The text a field holds after taking `text` by bounded appends: each piece up to its first
// zero byte, the whole cut at the capacity.
std::string boundedConcatenation(const std::vector<std::string>& pieces) {
    std::string text;
    for (const std::string& piece : pieces) {
        text += piece.substr(0, piece.find('\0'));
    }
    return text.substr(0, TextField::capacity);
}

// The library hands out values as std::auto_ptr in the 0.27 line.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::unique_ptr<Exiv2::Value> createValue(Exiv2::TypeId type) {
    return std::unique_ptr<Exiv2::Value>(Exiv2::Value::create(type).release());
}
#pragma GCC diagnostic pop

std::string consumeArgument(FuzzedDataProvider& input) {
    if (input.ConsumeBool()) {
        return input.PickValueInArray(optionWords);
    }
    // Long enough to pass the field's capacity now and then.
    return input.ConsumeRandomLengthString(400);
}

void addEntry(FuzzedDataProvider& input, Exiv2::ExifData& exifData) {
    const Exiv2::ExifKey key = input.ConsumeBool()
                                   ? Exiv2::ExifKey(input.PickValueInArray(entryKeys))
                                   : Exiv2::ExifKey(input.ConsumeIntegral<uint16_t>(),
                                                    input.ConsumeBool() ? "Image" : "Photo");
    const std::unique_ptr<Exiv2::Value> value = createValue(input.PickValueInArray(valueTypes));
    const Exiv2::ByteOrder byteOrder = input.ConsumeBool() ? Exiv2::littleEndian : Exiv2::bigEndian;
    // Raw bytes give empty values, zero denominators and strings with zero bytes; a long run
    // of them gives a large count.
    const std::vector<Exiv2::byte> bytes = input.ConsumeBytes<Exiv2::byte>(
        input.ConsumeBool() ? input.ConsumeIntegralInRange<std::size_t>(0, 16)
                            : input.ConsumeIntegralInRange<std::size_t>(0, 1 << 16));
    if (input.ConsumeBool()) {
        value->read(bytes.data(), static_cast<long>(bytes.size()), byteOrder);
    } else {
        value->read(std::string(bytes.begin(), bytes.end()));
    }
    exifData.add(key, value.get());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    FuzzedDataProvider input(data, size);

    // The entry routine scans only when there is at least one argument besides the name.
    std::vector<std::string> arguments{"shotnote"};
    const int extra = input.ConsumeIntegralInRange(1, 12);
    for (int i = 0; i < extra; ++i) {
        arguments.push_back(consumeArgument(input));
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(arguments.size());

    RunSettings settings;
    scanArguments(argc, argv.data(), settings);
    for (const TextField* field :
         {&settings.pre, &settings.post, &settings.sep, &settings.pat, &settings.file}) {
        requireField(*field);
    }
    if (settings.file.c_str() != boundedConcatenation({arguments.back()})) {
        std::abort();
    }

    Exiv2::ExifData exifData;
    try {
        const int entries = input.ConsumeIntegralInRange(0, 8);
        for (int i = 0; i < entries; ++i) {
            addEntry(input, exifData);
        }
    } catch (const Exiv2::AnyError&) {
        // The library refuses some values for some types; the set stays as far as it got.
    }

    TextField outputText;
    try {
        composeText(settings, exifData, outputText);
    } catch (const Exiv2::AnyError&) {
        requireField(outputText);
        return 0;
    }
    requireField(outputText);

    // The same pieces once more, each item rendered on its own.
    std::vector<std::string> pieces{settings.pre.c_str()};
    const std::string pattern = settings.pat.c_str();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        pieces.push_back(renderItem(pattern[i], exifData));
        if (i + 1 < pattern.size()) {
            pieces.insert(pieces.end(), {" ", settings.sep.c_str(), " "});
        }
    }
    pieces.push_back(settings.post.c_str());
    if (outputText.c_str() != boundedConcatenation(pieces)) {
        std::abort();
    }
    return 0;
}
