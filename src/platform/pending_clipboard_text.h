#pragma once

#include "clipboard_platform.h"

// Where the clipboard is reached through a program or a selection owner rather than through
// global memory, the layer's blocks are ordinary heap blocks, and the text set on the
// clipboard waits in one until closeClipboard publishes it.
class PendingClipboardText {
public:
    PendingClipboardText() = default;
    ~PendingClipboardText() { discard(); }
    PendingClipboardText(const PendingClipboardText&) = delete;
    PendingClipboardText& operator=(const PendingClipboardText&) = delete;

    // Takes the block, replacing (and releasing) the one held before.
    void take(platform::ClipboardBlock block);
    void discard();

    // The zero-terminated text, or null when none is pending.
    const char* text() const { return text_; }

private:
    char* text_ = nullptr;
};
