// Fuzzes the argument scan and the composition of the line: an argument vector and a set of
// Exif entries, both made from the input bytes, go through scanArguments and composeText.
// Every text field must stay zero-terminated within its 256 bytes, the path must be the last
// argument whole, the line must be what the bounded appends of its pieces give (never a split
// UTF-8 character), and the only exception allowed out of the composition is the library's
// error.
#include "compose.h"
#include "exiv2_release.h"
#include "run_settings.h"
#include "command_line.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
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

// One piece of the line: an item's rendering, a blank, or the text of an option's field, which
// may have dropped text already.
struct Piece {
    std::string text;
    bool droppedText = false;
};

Piece fieldPiece(const TextField& field) {
    return {field.c_str(), field.droppedText()};
}

// The pieces as bounded appends take them, before the line's own cut: each up to its first zero
// byte, and nothing after a field that dropped text, as its gap must not be closed.
std::string joined(const std::vector<Piece>& pieces) {
    std::string text;
    for (const Piece& piece : pieces) {
        text += piece.text.substr(0, piece.text.find('\0'));
        if (piece.droppedText) {
            break;
        }
    }
    return text;
}

// Whether `text` is well-formed UTF-8 (RFC 3629: no overlong forms, surrogates or code points
// beyond U+10FFFF).
bool isUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// What a field must hold after taking `whole` by bounded appends: all of it when it fits;
// otherwise a prefix of it at most three bytes short of the capacity (a character of four
// bytes at most is left out whole), which is well-formed UTF-8 whenever `whole` is.
void requireBoundedPrefix(const TextField& field, const std::string& whole) {
    const std::string held = field.c_str();
    if (whole.size() <= TextField::capacity) {
        if (held != whole) {
            std::abort();
        }
        return;
    }
    if (whole.compare(0, held.size(), held) != 0 || held.size() + 3 < TextField::capacity ||
        (isUtf8(whole) && !isUtf8(held))) {
        std::abort();
    }
}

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
    for (const TextField* field : {&settings.pre, &settings.post, &settings.sep, &settings.pat}) {
        requireField(*field);
    }
    // The path is never cut, as a cut path would name another file: it is the whole last
    // argument, which as a C string ends at its first zero byte.
    if (settings.file != arguments.back().c_str()) {
        std::abort();
    }

    Exiv2::ExifData exifData;
    try {
        const int entries = input.ConsumeIntegralInRange(0, 8);
        for (int i = 0; i < entries; ++i) {
            addEntry(input, exifData);
        }
    } catch (const LibraryError&) {
        // The library refuses some values for some types; the set stays as far as it got.
    } catch (const std::exception&) {
        // Newer releases refuse some with standard exceptions, such as a time value whose
        // bytes spell no number.
    }

    TextField outputText;
    try {
        composeText(settings, exifData, outputText);
    } catch (const LibraryError&) {
        requireField(outputText);
        return 0;
    }
    requireField(outputText);

    // The same pieces once more, each item rendered on its own.
    std::vector<Piece> pieces{fieldPiece(settings.pre)};
    const std::string pattern = settings.pat.c_str();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        pieces.push_back({renderItem(pattern[i], exifData)});
        if (i + 1 < pattern.size()) {
            pieces.insert(pieces.end(), {{" "}, fieldPiece(settings.sep), {" "}});
        }
    }
    pieces.push_back(fieldPiece(settings.post));
    requireBoundedPrefix(outputText, joined(pieces));
    return 0;
}
