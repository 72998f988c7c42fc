#pragma once

#include "x_display_socket.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace testsupport {

// An X server that goes away at the worst moment, for one test: a display of its own whose
// first client is relayed to a real server, and which shuts down, dropping every connection,
// as soon as a second client connects. A program that opens a connection and then starts a
// helper process that connects anew sees the server vanish between the two.
class VanishingXServer {
public:
    // Relays to the server at `realDisplay` (":N", reached through its local socket). Throws
    // std::runtime_error when no display number can be had.
    // With a byte limit, the server also goes away once the first client has sent that many
    // bytes, in the middle of whatever it was saying.
    explicit VanishingXServer(const std::string& realDisplay,
                              std::size_t firstClientByteLimit = SIZE_MAX);
    ~VanishingXServer();
    VanishingXServer(const VanishingXServer&) = delete;
    VanishingXServer& operator=(const VanishingXServer&) = delete;

    // ":N", the value for DISPLAY.
    const std::string& display() const { return socket_.display(); }

    // True once the server went away, on the second client or at the byte limit.
    bool vanished() const { return vanished_; }

    // How many bytes the first client sent before the server went away.
    std::size_t firstClientBytes() const { return firstClientBytes_; }

private:
    void relay(int listener);

    ClaimedDisplaySocket socket_;
    std::string realDisplay_;
    int stopPipe_[2] = {-1, -1};
    std::size_t firstClientByteLimit_;
    std::atomic<std::size_t> firstClientBytes_{0};
    std::atomic<bool> vanished_{false};
    std::thread relayThread_;
};

} // namespace testsupport
