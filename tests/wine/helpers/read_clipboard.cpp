// Reports what the clipboard holds, one item per line on standard output, in UTF-8:
//   formats: the formats in the order the clipboard lists them, CF_TEXT or CF_UNICODETEXT by
//            name and others by number; the publisher's own come first, in the order it
//            placed them, then those the system can convert them to
//   CF_TEXT block: the size of the memory block that holds the CF_TEXT item, in bytes
//   CF_TEXT: the item's bytes as they are, up to its zero byte
//   CF_UNICODETEXT block: the same for the CF_UNICODETEXT item
//   CF_UNICODETEXT: that item's UTF-16 text, written as UTF-8
// A text item whose block holds no terminating zero is reported as "(not zero-terminated)".
// Exits with 3 when the clipboard cannot be opened.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::string toUtf8(const wchar_t* text, std::size_t length) {
    const int size = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, size, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

void reportFormats() {
    std::printf("formats:");
    for (UINT format = EnumClipboardFormats(0); format != 0;
         format = EnumClipboardFormats(format)) {
        if (format == CF_TEXT) {
            std::printf(" CF_TEXT");
        } else if (format == CF_UNICODETEXT) {
            std::printf(" CF_UNICODETEXT");
        } else {
            std::printf(" %u", format);
        }
    }
    std::printf("\n");
}

// The item's text up to its zero byte, and whether the block holds that zero at all.
template <typename Character>
bool readText(UINT format, std::basic_string<Character>& text, std::size_t& blockSize) {
    HANDLE item = GetClipboardData(format);
    const auto* data = item != nullptr ? static_cast<const Character*>(GlobalLock(item)) : nullptr;
    if (data == nullptr) {
        return false;
    }
    blockSize = GlobalSize(item);
    const std::size_t capacity = blockSize / sizeof(Character);
    std::size_t length = 0;
    while (length < capacity && data[length] != 0) {
        ++length;
    }
    text.assign(data, length);
    GlobalUnlock(item);
    return length < capacity;
}

void reportText() {
    std::string text;
    std::size_t blockSize = 0;
    if (IsClipboardFormatAvailable(CF_TEXT)) {
        const bool terminated = readText(CF_TEXT, text, blockSize);
        std::printf("CF_TEXT block: %zu bytes\n", blockSize);
        std::printf("CF_TEXT: %s\n", terminated ? text.c_str() : "(not zero-terminated)");
    }
    std::wstring unicode;
    if (IsClipboardFormatAvailable(CF_UNICODETEXT)) {
        const bool terminated = readText(CF_UNICODETEXT, unicode, blockSize);
        std::printf("CF_UNICODETEXT block: %zu bytes\n", blockSize);
        std::printf("CF_UNICODETEXT: %s\n", terminated
                                                ? toUtf8(unicode.data(), unicode.size()).c_str()
                                                : "(not zero-terminated)");
    }
}

} // namespace

int main() {
    // Bytes as they are: no line-end translation on the way out.
    _setmode(_fileno(stdout), _O_BINARY);
    if (!OpenClipboard(nullptr)) {
        std::fprintf(stderr, "OpenClipboard failed (error %lu)\n", GetLastError());
        return 3;
    }
    reportFormats();
    reportText();
    CloseClipboard();
    return 0;
}
