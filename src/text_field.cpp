#include "text_field.h"

#include <cstring>

void TextField::assign(const char* text) {
    bytes_.fill('\0');
    append(text);
}

void TextField::append(const char* text) {
    std::size_t used = size();
    while (used < capacity && *text != '\0') {
        bytes_[used++] = *text++;
    }
}

std::size_t TextField::size() const {
    return ::strnlen(bytes_.data(), capacity);
}
