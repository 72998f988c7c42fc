#pragma once

#include <array>
#include <cstddef>

// A fixed 256-byte text field: at most 255 characters, always zero-terminated.
// Every write is bounded; text that does not fit is dropped without a message.
class TextField {
public:
    static constexpr std::size_t capacity = 255;

    TextField() : bytes_{} {}

    // Replaces the content with at most `capacity` characters of `text`, zero-filling the rest.
    void assign(const char* text);
    // Adds as much of `text` (up to its first zero byte) as still fits.
    void append(const char* text);

    const char* c_str() const { return bytes_.data(); }
    std::size_t size() const;
    bool empty() const { return bytes_[0] == '\0'; }

private:
    std::array<char, capacity + 1> bytes_;
};
