#include "stalling_x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace testsupport {
namespace {

// Reads exactly `size` bytes, waiting at most a few seconds for them; false otherwise.
bool readExactly(int from, std::size_t size, std::string& into) {
    while (into.size() < size) {
        pollfd readable{from, POLLIN, 0};
        if (::poll(&readable, 1, 5000) <= 0) {
            return false;
        }
        char buffer[4096];
        const std::size_t wanted = std::min(sizeof buffer, size - into.size());
        const ssize_t got = ::read(from, buffer, wanted);
        if (got <= 0) {
            return false;
        }
        into.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

bool writeAll(int to, const std::string& bytes) {
    return ::write(to, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// A 16-bit field of the set-up, in the byte order that the client chose in its first byte.
std::size_t field16(const std::string& bytes, std::size_t at, bool bigEndian) {
    const auto high = static_cast<unsigned char>(bytes[at + (bigEndian ? 0 : 1)]);
    const auto low = static_cast<unsigned char>(bytes[at + (bigEndian ? 1 : 0)]);
    return static_cast<std::size_t>(high) << 8 | low;
}

std::size_t padded(std::size_t length) {
    return (length + 3) & ~std::size_t{3};
}

// Relays one client's connection set-up to the real server and the server's answer back,
// reading exactly as much as each says it sends, so that nothing after it passes. Returns the
// connection to the server, which stays open and unread; -1 when the set-up did not pass.
int relaySetUp(int client, const std::string& realDisplay) {
    std::string request;
    if (!readExactly(client, 12, request)) {
        return -1;
    }
    const bool bigEndian = request[0] == 'B';
    const std::size_t authorization =
        padded(field16(request, 6, bigEndian)) + padded(field16(request, 8, bigEndian));
    std::string answer;
    const int server = connectToDisplay(realDisplay);
    if (server < 0 || !readExactly(client, 12 + authorization, request) ||
        !writeAll(server, request) || !readExactly(server, 8, answer) ||
        !readExactly(server, 8 + 4 * field16(answer, 6, bigEndian), answer) ||
        !writeAll(client, answer)) {
        if (server >= 0) {
            ::close(server);
        }
        return -1;
    }
    return server;
}

} // namespace

StallingXServer::StallingXServer(Stall stall, const std::string& realDisplay)
    : stall_(stall), realDisplay_(realDisplay) {
    const int listener = socket_.takeListener();
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        ::close(listener);
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    }
    serveThread_ = std::thread([this, listener] { serve(listener); });
}

StallingXServer::~StallingXServer() {
    (void)!::write(stopPipe_[1], "x", 1);
    serveThread_.join();
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

void StallingXServer::serve(int listener) {
    // Every connection stays open until the server ends, as a hung server keeps them.
    std::vector<int> held{listener};
    for (;;) {
        pollfd watched[2] = {{stopPipe_[0], POLLIN, 0}, {listener, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 && errno != EINTR) {
            break;
        }
        if (watched[0].revents != 0) {
            break;
        }
        if (watched[1].revents == 0) {
            continue;
        }
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        held.push_back(client);
        if (stall_ == Stall::afterSetUp) {
            const int server = relaySetUp(client, realDisplay_);
            if (server >= 0) {
                held.push_back(server);
            }
        }
    }
    for (const int descriptor : held) {
        ::close(descriptor);
    }
}

} // namespace testsupport
