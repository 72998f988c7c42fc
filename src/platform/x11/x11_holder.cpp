#include "x11_holder.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Detaches from the caller's session, terminal, pipes and folder, so that `out=$(shotnote ..)`
// and scripts never wait on the holder, and an interrupt of the caller's terminal does not
// reach it. Only the X connection's socket stays open. If the caller started us with a
// standard descriptor closed, the socket may be one of them: it is left where it is.
void detachFromCaller(int socket) {
    ::setsid();
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
    if (::chdir("/") != 0) {
        _exit(1);
    }
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull < 0) {
        _exit(1);
    }
    for (int standard = 0; standard <= 2; ++standard) {
        if (standard != socket && ::dup2(devNull, standard) < 0) {
            _exit(1);
        }
    }
    if (socket > 3) {
        ::close_range(3, static_cast<unsigned>(socket) - 1, 0);
    }
    ::close_range(socket >= 3 ? static_cast<unsigned>(socket) + 1 : 3, ~0U, 0);
}

} // namespace

bool startSelectionHolder(ClipboardSelection& selection, xcb_connection_t* connection,
                          std::string& failure) {
    // One fork, and no wait: the foreground leaves at once, so the holder is handed to init (or
    // the caller's subreaper) and is never a child of the caller. The foreground has confirmed
    // the ownership already; the holder only goes on from there.
    const pid_t holder = ::fork();
    if (holder < 0) {
        failure = std::string("cannot start the clipboard holder: ") + std::strerror(errno);
        return false;
    }
    if (holder == 0) {
        detachFromCaller(xcb_get_file_descriptor(connection));
        if (selection.clipboardManagerRunning()) {
            selection.askClipboardManagerToSave();
        }
        selection.serveUntilLostOrSaved();
        // No clean-up: the X server drops our window with the connection, and nothing else is
        // held.
        _exit(0);
    }
    selection.passOn();
    return true;
}

void letGoOfPassedOnConnection(xcb_connection_t* connection) {
    // xcb_disconnect shuts the socket down, which would end the connection for the holder as
    // well. With /dev/null in the socket's place, it shuts down and closes nothing the server
    // sees, and frees the connection's memory.
    const int socket = xcb_get_file_descriptor(connection);
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0 || ::dup2(devNull, socket) < 0) {
        ::close(socket); // the memory stays taken until the process exits
        return;
    }
    ::close(devNull);
    xcb_disconnect(connection);
}
