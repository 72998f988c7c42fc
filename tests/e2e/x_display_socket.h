#pragma once

#include <string>

namespace testsupport {

// A display number of the tests' own, claimed with a lock file the way X servers claim one,
// and its listening socket in /tmp/.X11-unix, for X servers that the tests play themselves.
// Numbers come from far above those that Xvfb -displayfd hands out, so the two never compete.
class ClaimedDisplaySocket {
public:
    // Throws std::runtime_error when no number is free.
    ClaimedDisplaySocket();
    // Removes the socket and the lock file; the listener is closed by whoever took it.
    ~ClaimedDisplaySocket();
    ClaimedDisplaySocket(const ClaimedDisplaySocket&) = delete;
    ClaimedDisplaySocket& operator=(const ClaimedDisplaySocket&) = delete;

    // ":N", the value for DISPLAY.
    const std::string& display() const { return display_; }
    // The listening socket; the caller takes it over and closes it.
    int takeListener();

private:
    std::string display_;
    std::string socketPath_;
    std::string lockPath_;
    int listener_ = -1;
};

// The local socket of the X server at `display` (":N"), connected; -1 when it cannot be.
int connectToDisplay(const std::string& display);

} // namespace testsupport
