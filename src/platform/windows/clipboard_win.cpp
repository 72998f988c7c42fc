// The clipboard layer on Windows: the USER32 clipboard and KERNEL32 global-memory calls.
#include "clipboard_platform.h"

#include <windows.h>

#include <cstdio>

namespace {

char failureReason[128] = "";

void rememberFailure(const char* operation) {
    std::snprintf(failureReason, sizeof failureReason, "%s failed (error %lu)", operation,
                  static_cast<unsigned long>(GetLastError()));
}

} // namespace

namespace platform {

bool openClipboard() {
    failureReason[0] = '\0';
    // No owner window: the program has none, and the clipboard needs none to take text.
    if (!OpenClipboard(nullptr)) {
        rememberFailure("OpenClipboard");
        return false;
    }
    return true;
}

bool emptyClipboard() {
    return EmptyClipboard() != 0;
}

ClipboardBlock allocateClipboardBlock(std::size_t size) {
    // A shareable block, not zero-filled: the text is copied in with its terminating zero
    // byte. SetClipboardData is documented to take memory allocated with GMEM_MOVEABLE.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    if (block == nullptr) {
        rememberFailure("GlobalAlloc");
    }
    return block;
}

char* lockClipboardBlock(ClipboardBlock block) {
    char* address = static_cast<char*>(GlobalLock(static_cast<HGLOBAL>(block)));
    if (address == nullptr) {
        rememberFailure("GlobalLock");
    }
    return address;
}

void unlockClipboardBlock(ClipboardBlock block) {
    GlobalUnlock(static_cast<HGLOBAL>(block));
}

bool setClipboardText(ClipboardBlock block) {
    if (SetClipboardData(CF_TEXT, static_cast<HGLOBAL>(block)) == nullptr) {
        rememberFailure("SetClipboardData");
        return false;
    }
    return true;
}

bool setClipboardUnicodeText(const char* text) {
    // The program runs with UTF-8 as its code page (see its manifest), so CF_TEXT holds UTF-8,
    // which Windows would convert to Unicode as text of the user's legacy code page: "©"
    // would paste as "Â©". Placed beside it, this block is what Unicode programs take. Bytes
    // that are not UTF-8 become U+FFFD.
    const int units = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (units == 0) {
        rememberFailure("MultiByteToWideChar");
        return false;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, units * sizeof(wchar_t));
    if (block == nullptr) {
        rememberFailure("GlobalAlloc");
        return false;
    }
    auto* destination = static_cast<wchar_t*>(GlobalLock(block));
    if (destination == nullptr) {
        rememberFailure("GlobalLock");
        GlobalFree(block);
        return false;
    }
    MultiByteToWideChar(CP_UTF8, 0, text, -1, destination, units);
    GlobalUnlock(block);
    if (SetClipboardData(CF_UNICODETEXT, block) == nullptr) {
        rememberFailure("SetClipboardData");
        GlobalFree(block);
        return false;
    }
    return true;
}

void freeClipboardBlock(ClipboardBlock block) {
    if (block != nullptr) {
        GlobalFree(static_cast<HGLOBAL>(block));
    }
}

bool closeClipboard() {
    if (!CloseClipboard()) {
        rememberFailure("CloseClipboard");
        return false;
    }
    return true;
}

// Windows programs end a line of text with CR LF: Notepad before Windows 10, for one, shows
// lines ended by a lone LF as one line.
const char* clipboardLineEnd() {
    return "\r\n";
}

const char* clipboardFailureReason() {
    return failureReason;
}

} // namespace platform
