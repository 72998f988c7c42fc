#include "vanishing_x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace testsupport {
namespace {

// Far above what Xvfb -displayfd hands out, so the two never compete for a number.
constexpr int firstDisplayNumber = 700;
constexpr int lastDisplayNumber = 799;

sockaddr_un socketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    return address;
}

int connectTo(const std::string& path) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = socketAddress(path);
    if (descriptor >= 0 &&
        ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return descriptor;
    }
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    return -1;
}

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
    : firstClientByteLimit_(firstClientByteLimit) {
    realSocketPath_ = "/tmp/.X11-unix/X" + realDisplay.substr(realDisplay.find(':') + 1);
    int listener = -1;
    // The lock file claims the number the way X servers do, so no server starts on it.
    for (int number = firstDisplayNumber; number <= lastDisplayNumber && listener < 0; ++number) {
        const std::string lockPath = "/tmp/.X" + std::to_string(number) + "-lock";
        const int lock = ::open(lockPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
        if (lock < 0) {
            continue;
        }
        char pid[16];
        const int length = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(::getpid()));
        (void)!::write(lock, pid, static_cast<std::size_t>(length));
        ::close(lock);

        const std::string socketPath = "/tmp/.X11-unix/X" + std::to_string(number);
        const int candidate = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = socketAddress(socketPath);
        if (candidate >= 0 &&
            ::bind(candidate, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(candidate, 8) == 0) {
            listener = candidate;
            display_ = ":" + std::to_string(number);
            socketPath_ = socketPath;
            lockPath_ = lockPath;
        } else {
            if (candidate >= 0) {
                ::close(candidate);
            }
            ::unlink(lockPath.c_str());
        }
    }
    if (listener < 0) {
        throw std::runtime_error("no free display number for the vanishing X server");
    }
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        ::close(listener);
        ::unlink(socketPath_.c_str());
        ::unlink(lockPath_.c_str());
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    }
    relayThread_ = std::thread([this, listener] { relay(listener); });
}

VanishingXServer::~VanishingXServer() {
    (void)!::write(stopPipe_[1], "x", 1);
    relayThread_.join();
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
    ::unlink(socketPath_.c_str());
    ::unlink(lockPath_.c_str());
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
                server = connectTo(realSocketPath_);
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
    ::unlink(socketPath_.c_str());
}

} // namespace testsupport
