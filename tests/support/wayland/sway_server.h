#pragma once

#include "fixtures.h"
#include "process.h"

#include <memory>
#include <string>

namespace testsupport {

// A private Wayland compositor for one test: sway on its headless backend, with an empty
// configuration and a runtime folder of its own. Sway refuses to run as root, so it runs as
// the unprivileged user `nobody`; clients of the test connect through the socket it creates.
// Construction returns once a client can connect; it throws std::runtime_error, with the
// reason, when the compositor cannot be started.
class SwayServer {
public:
    SwayServer();
    ~SwayServer();
    SwayServer(const SwayServer&) = delete;
    SwayServer& operator=(const SwayServer&) = delete;

    // The compositor's runtime folder, which its clients name in XDG_RUNTIME_DIR.
    const std::string& runtimeFolder() const { return runtimeFolder_.root(); }

    // The socket's name inside the runtime folder, the value for WAYLAND_DISPLAY.
    const std::string& socketName() const { return socketName_; }

    // XDG_RUNTIME_DIR and WAYLAND_DISPLAY, ready for an EnvironmentChanges list.
    EnvironmentChanges clientEnvironment() const;

    // Stops the compositor with SIGSTOP, as one that hangs: it takes connections in its kernel
    // queue and answers nothing until resume() lets it go on.
    void pause();
    void resume();

private:
    fixtures::TempDir runtimeFolder_;
    std::unique_ptr<ChildProcess> server_;
    std::string socketName_;
    bool paused_ = false;
};

} // namespace testsupport
