#include "clipboard.h"

#include "clipboard_error.h"
#include "clipboard_platform.h"

#include <cstring>
#include <string>

namespace {

// More than the longest text with its terminating zero byte, so the text always fits.
constexpr std::size_t clipboardBlockSize = 257;
static_assert(clipboardBlockSize > TextField::capacity + 1);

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

void publishText(const TextField& outputText) {
    if (!platform::openClipboard()) {
        raiseWithFailureReason("Cannot open the clipboard");
    }
    platform::emptyClipboard();

    platform::ClipboardBlock block = platform::allocateClipboardBlock(clipboardBlockSize);
    char* destination = block ? platform::lockClipboardBlock(block) : nullptr;
    if (destination == nullptr) {
        platform::freeClipboardBlock(block);
        platform::closeClipboard();
        raiseWithFailureReason("Cannot place the text on the clipboard");
    }
    std::memcpy(destination, outputText.c_str(), outputText.size() + 1);
    platform::unlockClipboardBlock(block);

    if (!platform::setClipboardText(block)) {
        platform::freeClipboardBlock(block);
        platform::closeClipboard();
        raiseWithFailureReason("Cannot place the text on the clipboard");
    }
    // The Unicode text goes with the first or not at all: a clipboard holding only the first
    // would paste letters outside ASCII as other letters in programs that read Unicode.
    if (!platform::setClipboardUnicodeText(outputText.c_str())) {
        platform::emptyClipboard();
        platform::closeClipboard();
        raiseWithFailureReason("Cannot place the text on the clipboard");
    }
    if (!platform::closeClipboard()) {
        raiseWithFailureReason("Cannot place the text on the clipboard");
    }
}
