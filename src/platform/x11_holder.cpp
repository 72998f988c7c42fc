#include "x11_holder.h"

#include "x11_selection.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The holder's own X connection needs a round trip or two; far less than this.
constexpr int readyLimitMs = 5000;
constexpr char readySignal = '1';

// Detaches from the caller's session, terminal, pipes and folder, so that `out=$(shotnote ..)`
// and scripts never wait on the holder. Only `readyPipe` stays open, moved to descriptor 3.
void detachFromCaller(int readyPipe) {
    ::setsid();
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
    if (::chdir("/") != 0) {
        _exit(1);
    }
    // Park the pipe above the standard descriptors first: if the caller started us with one
    // of them closed, the pipe may sit at 0, 1 or 2.
    const int parkedPipe = ::fcntl(readyPipe, F_DUPFD, 10);
    const int devNull = ::open("/dev/null", O_RDWR);
    if (parkedPipe < 0 || devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(devNull, 1) < 0 ||
        ::dup2(devNull, 2) < 0 || ::dup2(parkedPipe, 3) < 0) {
        _exit(1);
    }
    ::close_range(4, ~0U, 0);
}

[[noreturn]] void runHolder(const std::string& text) {
    const int readyPipe = 3;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        _exit(1);
    }
    ClipboardSelection selection(connection, text);
    if (!selection.acquire() || ::write(readyPipe, &readySignal, 1) != 1) {
        _exit(1);
    }
    ::close(readyPipe);
    // A newer owner has already replaced the text: there is nothing left to serve.
    if (!selection.superseded()) {
        selection.serveUntilLost();
    }
    // No clean-up: the X server drops our window with the connection, and nothing else is held.
    _exit(0);
}

bool waitForReady(int readyPipe) {
    pollfd ready{readyPipe, POLLIN, 0};
    int polled;
    do {
        polled = ::poll(&ready, 1, readyLimitMs);
    } while (polled < 0 && errno == EINTR);
    char signal = 0;
    return polled == 1 && ::read(readyPipe, &signal, 1) == 1 && signal == readySignal;
}

} // namespace

bool startSelectionHolder(const std::string& text, std::string& failure) {
    int readyPipe[2];
    if (::pipe2(readyPipe, O_CLOEXEC) != 0) {
        failure = std::strerror(errno);
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        failure = std::strerror(errno);
        ::close(readyPipe[0]);
        ::close(readyPipe[1]);
        return false;
    }
    if (child == 0) {
        // The intermediate child leaves at once, so the holder is nobody's child but init's
        // and never becomes a zombie of ours.
        ::close(readyPipe[0]);
        detachFromCaller(readyPipe[1]);
        if (::fork() != 0) {
            _exit(0);
        }
        runHolder(text);
    }

    ::close(readyPipe[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const bool ready = waitForReady(readyPipe[0]);
    ::close(readyPipe[0]);
    if (!ready) {
        failure = "the clipboard holder did not take the selection";
    }
    return ready;
}
