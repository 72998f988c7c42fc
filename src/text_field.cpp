#include "text_field.h"

#include <cstring>

namespace {

bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The number of bytes of the UTF-8 sequence that `lead` starts; 1 for anything else.
std::size_t sequenceLength(char lead) {
    const auto byte = static_cast<unsigned char>(lead);
    if (byte >= 0xC2 && byte <= 0xDF) {
        return 2;
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return 3;
    }
    if (byte >= 0xF0 && byte <= 0xF4) {
        return 4;
    }
    return 1;
}

// Where to cut `text`, which goes on beyond `limit` bytes, so that no UTF-8 character is split:
// `limit`, or the start of the character that straddles it. Bytes that are not UTF-8 (text in
// a legacy 8-bit encoding) are cut at `limit`, as each of them is a character of its own.
std::size_t cutBefore(const char* text, std::size_t limit) {
    if (!isContinuationByte(text[limit])) {
        return limit;
    }
    for (std::size_t lead = limit; lead > 0 && limit - lead < 3;) {
        --lead;
        if (!isContinuationByte(text[lead])) {
            return lead + sequenceLength(text[lead]) > limit ? lead : limit;
        }
    }
    return limit;
}

} // namespace

void TextField::assign(const char* text) {
    bytes_.fill('\0');
    full_ = false;
    append(text);
}

void TextField::append(const char* text) {
    if (full_) {
        return;
    }
    const std::size_t used = size();
    const std::size_t room = capacity - used;
    std::size_t length = ::strnlen(text, room + 1);
    if (length > room) {
        length = cutBefore(text, room);
        full_ = true;
    }
    std::memcpy(bytes_.data() + used, text, length);
}

void TextField::append(const TextField& other) {
    append(other.c_str());
    full_ = full_ || other.full_;
}

std::size_t TextField::size() const {
    return ::strnlen(bytes_.data(), capacity);
}
