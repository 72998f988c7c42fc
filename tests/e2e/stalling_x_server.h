#pragma once

#include "x_display_socket.h"

#include <string>
#include <thread>

namespace testsupport {

// An X server that stops answering, for one test, on a display of its own: it takes every
// connection and keeps it open, as a hung or stopped server does, but answers nothing. With a
// real display behind it, it first relays each client's connection set-up to that server and
// the server's answer back, and then lets nothing through either way: the server has accepted
// the client and then hung.
class StallingXServer {
public:
    enum class Stall { beforeSetUp, afterSetUp };

    // `realDisplay` (":N", reached through its local socket) answers the set-up for
    // Stall::afterSetUp and is not used otherwise. Throws std::runtime_error when no display
    // number can be had.
    explicit StallingXServer(Stall stall, const std::string& realDisplay = "");
    ~StallingXServer();
    StallingXServer(const StallingXServer&) = delete;
    StallingXServer& operator=(const StallingXServer&) = delete;

    // ":N", the value for DISPLAY.
    const std::string& display() const { return socket_.display(); }

private:
    void serve(int listener);

    ClaimedDisplaySocket socket_;
    Stall stall_;
    std::string realDisplay_;
    int stopPipe_[2] = {-1, -1};
    std::thread serveThread_;
};

} // namespace testsupport
