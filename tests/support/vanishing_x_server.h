#pragma once

#include <atomic>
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
    explicit VanishingXServer(const std::string& realDisplay);
    ~VanishingXServer();
    VanishingXServer(const VanishingXServer&) = delete;
    VanishingXServer& operator=(const VanishingXServer&) = delete;

    // ":N", the value for DISPLAY.
    const std::string& display() const { return display_; }

    // True once the second client came and the server went away.
    bool vanished() const { return vanished_; }

private:
    void relay(int listener);

    std::string display_;
    std::string socketPath_;
    std::string lockPath_;
    std::string realSocketPath_;
    int stopPipe_[2] = {-1, -1};
    std::atomic<bool> vanished_{false};
    std::thread relayThread_;
};

} // namespace testsupport
