#pragma once

#include <ostream>

// The program's own output, the usage text and the error line, which are UTF-8 text (a path in
// the error line may hold any letter). Each platform implements this in a source file of its
// own: a terminal takes UTF-8 as it is, while a Windows console shows it readably only when
// written as UTF-16.
namespace platform {

// Standard output. Text reaches it at each flush.
std::ostream& standardOutput();

// Where the program's console window closes as it exits, because the program was started
// from the desktop (Explorer, a shortcut, "Send to") rather than from a command prompt, waits
// until the user presses a key, so that what was written can be read. Does nothing elsewhere.
void pauseBeforeOwnConsoleCloses();

} // namespace platform
