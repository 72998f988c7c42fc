// Puts its one argument on the clipboard as the only item, in the CF_UNICODETEXT format, the
// way a Unicode program copies text, writes "seeded" on a line of its own, and then runs on
// until its standard input ends, as the program that copied text does on a desktop. The tests
// seed the clipboard with it before a run that must leave the clipboard alone.
//
// Running on matters under Wine: the clipboard belongs to the window station, and a desktop
// that no program uses closes a second after its last program has left, which ends its desktop
// process (explorer), the last holder of the window station, and the clipboard with it. While
// this program runs, the desktop stays open however long the programs after it take.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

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
    // "seeded" and a bare line feed, whatever the C runtime's text mode would make of it.
    _setmode(_fileno(stdout), _O_BINARY);
    std::printf("seeded\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
