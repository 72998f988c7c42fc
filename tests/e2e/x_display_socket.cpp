#include "x_display_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace testsupport {
namespace {

constexpr int firstDisplayNumber = 700;
constexpr int lastDisplayNumber = 799;

sockaddr_un socketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    return address;
}

} // namespace

ClaimedDisplaySocket::ClaimedDisplaySocket() {
    for (int number = firstDisplayNumber; number <= lastDisplayNumber && listener_ < 0; ++number) {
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
            listener_ = candidate;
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
    if (listener_ < 0) {
        throw std::runtime_error("no free display number for an X server of the tests");
    }
}

ClaimedDisplaySocket::~ClaimedDisplaySocket() {
    if (listener_ >= 0) {
        ::close(listener_);
    }
    ::unlink(socketPath_.c_str());
    ::unlink(lockPath_.c_str());
}

int ClaimedDisplaySocket::takeListener() {
    return std::exchange(listener_, -1);
}

int connectToDisplay(const std::string& display) {
    const std::string path = "/tmp/.X11-unix/X" + display.substr(display.find(':') + 1);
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

} // namespace testsupport
