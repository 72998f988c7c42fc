// The program's output on Linux and macOS: terminals, pipes and files all take UTF-8 as it is,
// and a terminal stays open after the program exits.
#include "console_platform.h"

#include <iostream>

namespace platform {

std::ostream& standardOutput() {
    return std::cout;
}

void pauseBeforeOwnConsoleCloses() {}

} // namespace platform
