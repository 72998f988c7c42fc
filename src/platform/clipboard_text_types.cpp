#include "clipboard_text_types.h"

#include <cstdint>

std::optional<std::string> latin1Form(const std::string& text) {
    static constexpr uint32_t shortestValue[] = {0, 0, 0x80, 0x800, 0x10000};
    std::string latin1;
    bool beyondLatin1 = false;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || text.size() - at < length) {
            return text;
        }
        uint32_t letter = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80) {
                return text;
            }
            letter = letter << 6 | (next & 0x3Fu);
        }
        if (letter < shortestValue[length]) {
            return text; // an overlong form is no UTF-8 either
        }
        if (letter > 0xFF) {
            beyondLatin1 = true;
        } else {
            latin1 += static_cast<char>(letter);
        }
        at += length;
    }
    if (beyondLatin1) {
        return std::nullopt;
    }
    return latin1;
}
