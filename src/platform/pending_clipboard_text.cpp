#include "pending_clipboard_text.h"

#include <new>

void PendingClipboardText::take(platform::ClipboardBlock block) {
    discard();
    text_ = static_cast<char*>(block);
}

void PendingClipboardText::discard() {
    platform::freeClipboardBlock(text_);
    text_ = nullptr;
}

namespace platform {

ClipboardBlock allocateClipboardBlock(std::size_t size) {
    return new (std::nothrow) char[size];
}

char* lockClipboardBlock(ClipboardBlock block) {
    return static_cast<char*>(block);
}

void unlockClipboardBlock(ClipboardBlock) {}

void freeClipboardBlock(ClipboardBlock block) {
    delete[] static_cast<char*>(block);
}

} // namespace platform
