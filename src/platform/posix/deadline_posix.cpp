// The deadline on Linux and macOS: an alarm, whose SIGALRM interrupts whatever the process is
// doing, a library call that spins or a read that blocks alike. The handler calls only what a
// signal handler may: write and _exit.
#include "deadline_platform.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Set before the alarm is armed and left alone while it is, so the handler reads it whole.
platform::LastLine lastLineText;
int endStatus = 0;
// A diagnostic line being written puts the end off until it is whole.
volatile sig_atomic_t writingDiagnostic = 0;
volatile sig_atomic_t deadlinePassed = 0;

void writeAll(int descriptor, const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(descriptor, text, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

[[noreturn]] void endNow() {
    for (const std::string_view piece : lastLineText) {
        writeAll(STDOUT_FILENO, piece.data(), piece.size());
    }
    ::_exit(endStatus);
}

void onAlarm(int) {
    if (writingDiagnostic != 0) {
        deadlinePassed = 1;
        return;
    }
    endNow();
}

} // namespace

namespace platform {

void armProcessDeadline(std::chrono::seconds budget, const LastLine& lastLine, int status) {
    lastLineText = lastLine;
    endStatus = status;
    deadlinePassed = 0;
    ::signal(SIGALRM, onAlarm);
    ::alarm(static_cast<unsigned>(budget.count()));
}

void disarmProcessDeadline() {
    // An alarm is not inherited across fork, so the clipboard holder never meets it.
    ::alarm(0);
}

void writeDiagnostic(const std::string& text) {
    writingDiagnostic = 1;
    writeAll(STDERR_FILENO, text.data(), text.size());
    writingDiagnostic = 0;
    if (deadlinePassed != 0) {
        endNow();
    }
}

} // namespace platform
