#include "clipboard.h"

#include "clipboard_error.h"
#include "clipboard_platform.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A line goes in a block of this size, more than the longest line with its terminating zero
// byte; a text of several lines in a block of its own size.
constexpr std::size_t lineBlockSize = 257;
static_assert(lineBlockSize > TextField::capacity + 1);

[[noreturn]] void raiseWithFailureReason(const char* what) {
    std::string message = what;
    const char* reason = platform::clipboardFailureReason();
    if (reason[0] != '\0') {
        message += ": ";
        message += reason;
    }
    raiseClipboardError(message);
}

} // namespace

void publishText(const std::string& text) {
    if (!platform::openClipboard()) {
        raiseWithFailureReason("Cannot open the clipboard");
    }
    platform::emptyClipboard();

    platform::ClipboardBlock block =
        platform::allocateClipboardBlock(std::max(lineBlockSize, text.size() + 1));
    char* destination = block ? platform::lockClipboardBlock(block) : nullptr;
    if (destination == nullptr) {
        platform::freeClipboardBlock(block);
        platform::closeClipboard();
        raiseWithFailureReason("Cannot place the text on the clipboard");
    }
    std::memcpy(destination, text.c_str(), text.size() + 1);
    platform::unlockClipboardBlock(block);

    if (!platform::setClipboardText(block)) {
        platform::freeClipboardBlock(block);
        platform::closeClipboard();
        raiseWithFailureReason("Cannot place the text on the clipboard");
    }
    // The Unicode text goes with the first or not at all: a clipboard holding only the first
    // would paste letters outside ASCII as other letters in programs that read Unicode.
    if (!platform::setClipboardUnicodeText(text.c_str())) {
        platform::emptyClipboard();
        platform::closeClipboard();
        raiseWithFailureReason("Cannot place the text on the clipboard");
    }
    if (!platform::closeClipboard()) {
        raiseWithFailureReason("Cannot place the text on the clipboard");
    }
}

void publishText(const TextField& outputText) {
    publishText(std::string(outputText.c_str(), outputText.size()));
}

const char* clipboardLineEnd() {
    return platform::clipboardLineEnd();
}
