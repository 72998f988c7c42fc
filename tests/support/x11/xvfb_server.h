#pragma once

#include "process.h"

#include <memory>
#include <string>

namespace testsupport {

// A private X server for one test: Xvfb on a display number it picks itself, reachable only
// through its local socket. Construction returns once a client can connect; it throws
// std::runtime_error, with the reason, when the server cannot be started.
class XvfbServer {
public:
    // With a cookie, the server admits only clients that present it (MIT-MAGIC-COOKIE-1) and
    // refuses every other connection; without one, any local client may connect.
    explicit XvfbServer(const std::string& requiredCookie = "");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", the value for DISPLAY.
    const std::string& display() const { return display_; }

    // "DISPLAY=:N", ready for an EnvironmentChanges list.
    std::string displayVariable() const { return "DISPLAY=" + display_; }

    // Ends the server and reaps it. Every client loses its connection, which is how selection
    // owners left behind by the test (xclip, a clipboard holder) are told to leave.
    void stop();

    // Stops the server with SIGSTOP, as a server that hangs: it keeps every connection and
    // answers nothing until resume() lets it go on.
    void pause();
    void resume();

private:
    std::unique_ptr<ChildProcess> server_;
    std::string display_;
    bool paused_ = false;
};

} // namespace testsupport
