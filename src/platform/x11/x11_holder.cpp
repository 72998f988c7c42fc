#include "x11_holder.h"

#include "posix/detached_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool startSelectionHolder(ClipboardSelection& selection, xcb_connection_t* connection,
                          std::string& failure) {
    // One fork, and no wait beyond the holder's leaving the caller's session: the foreground
    // leaves at once, so the holder is handed to init (or the caller's subreaper) and is never a
    // child of the caller. The foreground has confirmed
    // the ownership already; the holder only goes on from there.
    const pid_t holder = startDetachedHolder(xcb_get_file_descriptor(connection));
    if (holder < 0) {
        failure = std::string("cannot start the clipboard holder: ") + std::strerror(errno);
        return false;
    }
    if (holder == 0) {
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
