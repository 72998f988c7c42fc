#pragma once

// Windows' UTF-16 text as UTF-8, for the helpers that print what Windows gives them.
#include <windows.h>

#include <string>

inline std::string utf8Text(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), size, nullptr, nullptr);
    converted.resize(converted.empty() ? 0 : converted.size() - 1);
    return converted;
}
