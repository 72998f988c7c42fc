#pragma once

#include <array>
#include <cstddef>

// A fixed 256-byte text field: at most 255 bytes of text, always zero-terminated.
// Every write is bounded; text that does not fit is dropped without a message. A cut never
// splits a UTF-8 character: it falls back to the end of the last whole one, and once text has
// been dropped nothing more is added, so that no later piece shows up after the gap.
class TextField {
public:
    static constexpr std::size_t capacity = 255;

    TextField() : bytes_{} {}

    // Replaces the content with as much of `text` as fits, zero-filling the rest.
    void assign(const char* text);
    // Adds as much of `text` (up to its first zero byte) as still fits.
    void append(const char* text);
    // Adds another field's text; if that field had to drop text, this one takes nothing more,
    // as it would not have had room for it either.
    void append(const TextField& other);

    const char* c_str() const { return bytes_.data(); }
    std::size_t size() const;
    bool empty() const { return bytes_[0] == '\0'; }
    // Whether text was dropped, after which nothing more is added.
    bool droppedText() const { return full_; }

private:
    std::array<char, capacity + 1> bytes_;
    bool full_ = false;
};
