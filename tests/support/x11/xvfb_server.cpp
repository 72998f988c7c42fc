#include "xvfb_server.h"

#include "process_inspection.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// A loaded machine running tests in parallel can take a few seconds to start a server.
constexpr auto startLimit = std::chrono::seconds(30);

// With -displayfd the server picks a free display number itself and writes it, followed by a
// newline, to the descriptor once it accepts connections.
std::string readDisplayNumber(int descriptor, Clock::time_point deadline) {
    std::string number;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            throw std::runtime_error("Xvfb did not report its display number in time");
        }
        pollfd readable{descriptor, POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char buffer[32];
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            throw std::runtime_error("Xvfb exited before reporting a display number");
        }
        number.append(buffer, static_cast<std::size_t>(got));
        const std::size_t newline = number.find('\n');
        if (newline != std::string::npos) {
            return number.substr(0, newline);
        }
    }
}

bool clientCanConnect(const std::string& display, const std::string& cookie) {
    std::string protocol = "MIT-MAGIC-COOKIE-1";
    std::string data = cookie;
    xcb_auth_info_t auth{static_cast<int>(protocol.size()), protocol.data(),
                         static_cast<int>(data.size()), data.data()};
    xcb_connection_t* connection =
        cookie.empty() ? xcb_connect(display.c_str(), nullptr)
                       : xcb_connect_to_display_with_auth_info(display.c_str(), &auth, nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return connected;
}

std::string withLength(const std::string& field) {
    return {static_cast<char>(field.size() >> 8), static_cast<char>(field.size() & 0xff)};
}

// An Xauthority file with one entry that holds for any address and display (family Wild).
std::string writeAuthFile(const std::string& cookie) {
    char path[] = "/tmp/shotnote-xauth-XXXXXX";
    const int descriptor = ::mkstemp(path);
    if (descriptor < 0) {
        throw std::runtime_error(std::string("mkstemp: ") + std::strerror(errno));
    }
    const std::string protocol = "MIT-MAGIC-COOKIE-1";
    const std::string entry = std::string("\xff\xff", 2) + withLength("") + withLength("") +
                              withLength(protocol) + protocol + withLength(cookie) + cookie;
    const bool written =
        ::write(descriptor, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
    ::close(descriptor);
    if (!written) {
        ::unlink(path);
        throw std::runtime_error("cannot write the X authority file");
    }
    return path;
}

// Removes the authority file once the constructor is done: the server reads it while it
// starts, and again only on a reset, which -noreset rules out.
struct AuthFileRemover {
    std::string path;
    ~AuthFileRemover() {
        if (!path.empty()) {
            ::unlink(path.c_str());
        }
    }
};

} // namespace

XvfbServer::XvfbServer(const std::string& requiredCookie) {
    // -noreset: the server would otherwise reset whenever its last client leaves, dropping
    // selections between two steps of a test.
    std::vector<std::string> argv{"Xvfb",     "-displayfd", "3", "-nolisten", "tcp",
                                  "-noreset", "-screen",    "0", "640x480x24"};
    AuthFileRemover authFile;
    if (!requiredCookie.empty()) {
        authFile.path = writeAuthFile(requiredCookie);
        argv.insert(argv.end(), {"-auth", authFile.path});
    }
    int numberPipe[2];
    if (::pipe2(numberPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    }
    SpawnOptions options;
    options.descriptorAsThree = numberPipe[1];
    options.inheritError = false;
    try {
        server_ = std::make_unique<ChildProcess>(argv, options);
    } catch (...) {
        ::close(numberPipe[0]);
        ::close(numberPipe[1]);
        throw;
    }
    ::close(numberPipe[1]);

    const auto deadline = Clock::now() + startLimit;
    try {
        display_ = ":" + readDisplayNumber(numberPipe[0], deadline);
    } catch (...) {
        ::close(numberPipe[0]);
        throw;
    }
    ::close(numberPipe[0]);

    const bool connected = waitUntil([&] { return clientCanConnect(display_, requiredCookie); },
                                     Seconds(deadline - Clock::now()));
    if (!connected) {
        throw std::runtime_error("Xvfb on " + display_ + " does not accept clients");
    }
}

XvfbServer::~XvfbServer() {
    stop();
}

void XvfbServer::stop() {
    resume();
    if (server_) {
        server_->stop();
        server_.reset();
    }
}

void XvfbServer::pause() {
    if (server_ && !paused_) {
        pauseProcess(server_->pid());
        paused_ = true;
    }
}

void XvfbServer::resume() {
    if (server_ && paused_) {
        resumeProcess(server_->pid());
        paused_ = false;
    }
}

} // namespace testsupport
