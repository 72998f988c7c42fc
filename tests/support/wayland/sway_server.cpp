#include "sway_server.h"

#include "process_inspection.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace testsupport {
namespace {

// The user and group `nobody` of Debian.
constexpr unsigned unprivilegedId = 65534;

// A loaded machine running tests in parallel can take a few seconds to start a compositor.
constexpr auto startLimit = std::chrono::seconds(30);

// The compositor names its socket "wayland-N" and puts a "wayland-N.lock" beside it.
std::string findSocketName(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("wayland-", 0) == 0 && entry.is_socket(error)) {
            return name;
        }
    }
    return {};
}

bool clientCanConnect(const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = client >= 0 && ::connect(client, reinterpret_cast<sockaddr*>(&address),
                                                    sizeof address) == 0;
    if (client >= 0) {
        ::close(client);
    }
    return connected;
}

} // namespace

SwayServer::SwayServer() {
    // The compositor requires its runtime folder to be its own and closed to others.
    if (::chown(runtimeFolder_.root().c_str(), unprivilegedId, unprivilegedId) != 0 ||
        ::chmod(runtimeFolder_.root().c_str(), 0700) != 0) {
        throw std::runtime_error("cannot hand the runtime folder " + runtimeFolder_.root() +
                                 " to nobody: " + std::strerror(errno));
    }
    SpawnOptions options;
    options.inheritError = false;
    options.environment = {"WLR_BACKENDS=headless",
                           "WLR_LIBINPUT_NO_DEVICES=1",
                           "WLR_RENDERER=pixman",
                           "XDG_RUNTIME_DIR=" + runtimeFolder_.root(),
                           "HOME=" + runtimeFolder_.root(),
                           "DISPLAY",
                           "WAYLAND_DISPLAY",
                           "WAYLAND_SOCKET"};
    const std::string id = std::to_string(unprivilegedId);
    // Changing the user clears the parent-death signal that ChildProcess sets, hence
    // --pdeathsig: a test killed on timeout must not leave the compositor behind.
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups",
                                 "--pdeathsig", "TERM", "sway", "-c", "/dev/null"},
        options);

    const bool ready = waitUntil(
        [&] {
            socketName_ = findSocketName(runtimeFolder_.root());
            return !server_->running() ||
                   (!socketName_.empty() && clientCanConnect(runtimeFolder_.path(socketName_)));
        },
        startLimit);
    if (!server_->running()) {
        throw std::runtime_error("sway exited before it accepted clients (is sway installed?)");
    }
    if (!ready) {
        throw std::runtime_error("sway did not accept clients within the time limit");
    }
}

SwayServer::~SwayServer() {
    resume();
    // Clients such as wl-copy's background processes leave once their compositor has gone.
    server_.reset();
}

EnvironmentChanges SwayServer::clientEnvironment() const {
    return {"XDG_RUNTIME_DIR=" + runtimeFolder_.root(), "WAYLAND_DISPLAY=" + socketName_};
}

void SwayServer::pause() {
    if (server_ && !paused_) {
        pauseProcess(server_->pid());
        paused_ = true;
    }
}

void SwayServer::resume() {
    if (server_ && paused_) {
        resumeProcess(server_->pid());
        paused_ = false;
    }
}

} // namespace testsupport
