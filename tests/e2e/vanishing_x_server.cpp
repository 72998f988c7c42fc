#include "vanishing_x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace testsupport {
namespace {

// Moves what is waiting on `from` to `to`, at most `limit` bytes; false once either side has
// closed or the limit was reached.
bool forward(int from, int to, std::size_t& moved, std::size_t limit = SIZE_MAX) {
    char buffer[65536];
    const ssize_t got = ::read(from, buffer, std::min(sizeof buffer, limit - moved));
    if (got < 0 && errno == EINTR) {
        return true;
    }
    for (ssize_t sent = 0; got > 0 && sent < got;) {
        const ssize_t put = ::write(to, buffer + sent, static_cast<std::size_t>(got - sent));
        if (put < 0 && errno != EINTR) {
            return false;
        }
        sent += put > 0 ? put : 0;
    }
    moved += got > 0 ? static_cast<std::size_t>(got) : 0;
    return got > 0 && moved < limit;
}

} // namespace

VanishingXServer::VanishingXServer(const std::string& realDisplay, std::size_t firstClientByteLimit)
    : realDisplay_(realDisplay), firstClientByteLimit_(firstClientByteLimit) {
    const int listener = socket_.takeListener();
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        ::close(listener);
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    }
    relayThread_ = std::thread([this, listener] { relay(listener); });
}

VanishingXServer::~VanishingXServer() {
    (void)!::write(stopPipe_[1], "x", 1);
    relayThread_.join();
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

void VanishingXServer::relay(int listener) {
    int client = -1;
    int server = -1;
    bool relayedFirst = false;
    for (;;) {
        std::vector<pollfd> watched{{stopPipe_[0], POLLIN, 0}, {listener, POLLIN, 0}};
        if (client >= 0) {
            watched.push_back({client, POLLIN, 0});
            watched.push_back({server, POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (watched[0].revents != 0) {
            break;
        }
        if (watched[1].revents != 0) {
            const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted < 0) {
                continue;
            }
            if (!relayedFirst) {
                relayedFirst = true;
                client = accepted;
                server = connectToDisplay(realDisplay_);
                if (server < 0) {
                    break;
                }
                continue;
            }
            // The second client: the server goes away with every connection it had.
            ::close(accepted);
            vanished_ = true;
            break;
        }
        if (client < 0) {
            continue;
        }
        std::size_t sentByClient = firstClientBytes_;
        std::size_t sentByServer = 0;
        const bool open = (watched[2].revents == 0 ||
                           forward(client, server, sentByClient, firstClientByteLimit_)) &&
                          (watched[3].revents == 0 || forward(server, client, sentByServer));
        firstClientBytes_ = sentByClient;
        if (sentByClient >= firstClientByteLimit_) {
            vanished_ = true;
            break;
        }
        if (!open) {
            ::close(client);
            ::close(server);
            client = server = -1;
        }
    }
    for (const int descriptor : {client, server, listener}) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
}

} // namespace testsupport
