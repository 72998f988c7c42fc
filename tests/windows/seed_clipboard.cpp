// Puts its one argument on the clipboard as the only item, in the CF_UNICODETEXT format, the
// way a Unicode program copies text. The tests seed the clipboard with it before a run that
// must leave the clipboard alone.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seed_clipboard TEXT\n");
        return 2;
    }
    const std::size_t bytes = (std::wcslen(argv[1]) + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    void* destination = block != nullptr ? GlobalLock(block) : nullptr;
    if (destination == nullptr) {
        std::fprintf(stderr, "no memory for the text (error %lu)\n", GetLastError());
        return 3;
    }
    std::memcpy(destination, argv[1], bytes);
    GlobalUnlock(block);
    if (!OpenClipboard(nullptr)) {
        std::fprintf(stderr, "OpenClipboard failed (error %lu)\n", GetLastError());
        return 3;
    }
    EmptyClipboard();
    const bool placed = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    CloseClipboard();
    if (!placed) {
        GlobalFree(block);
        std::fprintf(stderr, "SetClipboardData failed\n");
        return 3;
    }
    return 0;
}
