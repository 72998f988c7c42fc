// Writes the clipboard's CF_TEXT item to standard output as its bytes, without a line end,
// and the size of the memory block that holds it to standard error. Fails when the first
// format on the clipboard is not CF_TEXT, or when the text does not end with a zero byte
// inside its block.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>

int main() {
    // Bytes as they are: no line-end translation on the way out.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (!OpenClipboard(nullptr)) {
        std::fprintf(stderr, "OpenClipboard failed (error %lu)\n", GetLastError());
        return 3;
    }
    int status = 0;
    // The formats come in the order they were placed, the ones the system converts to after
    // them: the first is the one the publisher chose.
    const UINT placedFormat = EnumClipboardFormats(0);
    if (placedFormat != CF_TEXT) {
        std::fprintf(stderr, "the first format on the clipboard is %u, not CF_TEXT\n",
                     placedFormat);
        CloseClipboard();
        return 6;
    }
    HANDLE item = GetClipboardData(CF_TEXT);
    const char* text = item != nullptr ? static_cast<const char*>(GlobalLock(item)) : nullptr;
    if (text == nullptr) {
        std::fprintf(stderr, "the clipboard holds no CF_TEXT item\n");
        status = 4;
    } else {
        const SIZE_T size = GlobalSize(item);
        const void* end = std::memchr(text, '\0', size);
        if (end == nullptr) {
            std::fprintf(stderr, "the text has no zero byte within its %zu-byte block\n",
                         static_cast<std::size_t>(size));
            status = 5;
        } else {
            std::fwrite(text, 1, static_cast<const char*>(end) - text, stdout);
            std::fprintf(stderr, "block of %zu bytes\n", static_cast<std::size_t>(size));
        }
        GlobalUnlock(item);
    }
    CloseClipboard();
    return status;
}
