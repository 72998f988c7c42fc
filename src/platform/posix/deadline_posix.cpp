// The deadline on Linux and macOS: an interval timer, whose SIGALRM interrupts whatever the
// process is doing, a library call that spins or a read that blocks alike. The handler calls
// only what a signal handler may: write and _exit.
#include "deadline_platform.h"

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Set before the timer is armed and left alone while it is, so the handler reads it whole.
std::string lastLineText;
int endStatus = 0;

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

void endAtDeadline(int) {
    writeAll(STDOUT_FILENO, lastLineText.data(), lastLineText.size());
    ::_exit(endStatus);
}

void setTimer(std::chrono::milliseconds budget) {
    itimerval timer{};
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(budget);
    timer.it_value.tv_sec = static_cast<time_t>(seconds.count());
    timer.it_value.tv_usec = static_cast<suseconds_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(budget - seconds).count());
    ::setitimer(ITIMER_REAL, &timer, nullptr);
}

} // namespace

namespace platform {

void armProcessDeadline(std::chrono::milliseconds budget, const std::string& lastLine, int status) {
    lastLineText = lastLine;
    endStatus = status;
    struct sigaction action {};
    action.sa_handler = endAtDeadline;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    setTimer(budget);
}

void disarmProcessDeadline() {
    // An interval timer is not inherited across fork, so the clipboard holder never meets it.
    setTimer(std::chrono::milliseconds{0});
}

void writeDiagnostic(const std::string& text) {
    sigset_t deadline;
    sigset_t before;
    sigemptyset(&deadline);
    sigaddset(&deadline, SIGALRM);
    ::pthread_sigmask(SIG_BLOCK, &deadline, &before);
    writeAll(STDERR_FILENO, text.data(), text.size());
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

} // namespace platform
