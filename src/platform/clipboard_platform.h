#pragma once

#include <cstddef>

// The platform's clipboard and memory operations, in the shape of the Windows calls that
// publication is written against: open the clipboard, empty it, fill a memory block with the
// text and hand the block over (and the same text as Unicode), close. Each platform implements them
// in a source file of its own. Results are reported the platform's way (a flag), and
// clipboardFailureReason() tells why the last operation failed.
namespace platform {

using ClipboardBlock = void*;

bool openClipboard();
bool emptyClipboard();
// A block of `size` bytes for the clipboard's text; null when it cannot be had.
ClipboardBlock allocateClipboardBlock(std::size_t size);
char* lockClipboardBlock(ClipboardBlock block);
void unlockClipboardBlock(ClipboardBlock block);
// Places the zero-terminated text of the block on the clipboard; the clipboard takes the block.
bool setClipboardText(ClipboardBlock block);
// Places the same text once more where the platform keeps Unicode text in a format of its own
// (Windows: CF_UNICODETEXT, UTF-16), so that programs that paste Unicode receive every letter
// as it is written; `text` is zero-terminated UTF-8. Where the text placed by
// setClipboardText already serves every program, this places nothing and succeeds.
bool setClipboardUnicodeText(const char* text);
// Releases a block that the clipboard did not take.
void freeClipboardBlock(ClipboardBlock block);
bool closeClipboard();

// What ends one line and begins the next where the clipboard's text has several lines, as the
// platform's programs paste it.
const char* clipboardLineEnd();

// Why the last operation failed, in a few words; empty when there is nothing to add.
const char* clipboardFailureReason();

} // namespace platform
