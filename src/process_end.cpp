#include "process_end.h"

#include "console_platform.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

void flushOutput() {
    platform::standardOutput().flush();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
}

void endProcess(int status) {
    flushOutput();
#ifdef SHOTNOTE_LEAK_CHECKED_EXIT
    std::exit(status);
#else
    std::_Exit(status);
#endif
}
