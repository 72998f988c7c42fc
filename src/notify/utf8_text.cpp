#include "utf8_text.h"

namespace {

// The length of the well-formed UTF-8 sequence at `at`, or 0 when the bytes there form none
// (a stray continuation byte, an overlong form, a surrogate, a code point past U+10FFFF, or a
// sequence cut short).
std::string::size_type sequenceLength(const std::string& text, std::string::size_type at) {
    const auto byte = [&text](std::string::size_type index) {
        return index < text.size() ? static_cast<unsigned char>(text[index]) : 0u;
    };
    const unsigned lead = byte(at);
    const auto continues = [&byte](std::string::size_type index, unsigned low, unsigned high) {
        const unsigned value = byte(index);
        return value >= low && value <= high;
    };
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xc2 && lead <= 0xdf) {
        return continues(at + 1, 0x80, 0xbf) ? 2 : 0;
    }
    if (lead >= 0xe0 && lead <= 0xef) {
        const unsigned low = lead == 0xe0 ? 0xa0 : 0x80;
        const unsigned high = lead == 0xed ? 0x9f : 0xbf;
        return continues(at + 1, low, high) && continues(at + 2, 0x80, 0xbf) ? 3 : 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        const unsigned low = lead == 0xf0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xf4 ? 0x8f : 0xbf;
        return continues(at + 1, low, high) && continues(at + 2, 0x80, 0xbf) &&
                       continues(at + 3, 0x80, 0xbf)
                   ? 4
                   : 0;
    }
    return 0;
}

} // namespace

std::string validUtf8(const std::string& text) {
    std::string valid;
    for (std::string::size_type at = 0; at < text.size();) {
        const std::string::size_type length = sequenceLength(text, at);
        if (length == 0) {
            valid += "\xef\xbf\xbd";
            ++at;
        } else {
            valid.append(text, at, length);
            at += length;
        }
    }
    return valid;
}
