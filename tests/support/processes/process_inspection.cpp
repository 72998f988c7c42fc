#include "process_inspection.h"

#include "process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {
namespace {

[[noreturn]] void throwSystemError(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

std::vector<pid_t> allPids() {
    std::vector<pid_t> pids;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        throwSystemError("opendir /proc");
    }
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid > 0 && *end == '\0') {
            pids.push_back(static_cast<pid_t>(pid));
        }
    }
    ::closedir(proc);
    return pids;
}

// The whole of /proc/PID/NAME, or nothing when it cannot be read. A process other than our own
// may end at any moment, also while its files are read: that is no error here.
std::optional<std::string> readProcessFile(pid_t pid, const char* name) {
    const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return std::nullopt;
    }
    std::string content;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(file, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        content.append(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    ::close(file);
    if (got < 0) {
        return std::nullopt;
    }
    return content;
}

std::string canonicalPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) {
        throwSystemError("realpath " + path);
    }
    return resolved;
}

struct ProcessStatus {
    std::string comm;
    char state = '?';
    pid_t parent = 0;
};

// /proc/PID/stat is "pid (comm) state ppid ...", and comm may itself hold ')' and blanks.
std::optional<ProcessStatus> statusOf(pid_t pid) {
    const std::optional<std::string> stat = readProcessFile(pid, "stat");
    if (!stat) {
        return std::nullopt;
    }
    const std::string& line = *stat;
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return std::nullopt;
    }
    ProcessStatus status;
    status.comm = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    rest >> status.state >> status.parent;
    return status;
}

} // namespace

std::string executableOf(pid_t pid) {
    char target[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

std::vector<pid_t> livePidsOfBinary(const std::string& binaryPath) {
    const std::string wanted = canonicalPath(binaryPath);
    std::vector<pid_t> matching;
    for (const pid_t pid : allPids()) {
        if (executableOf(pid) == wanted) {
            matching.push_back(pid);
        }
    }
    return matching;
}

std::optional<std::string> environmentValueOf(pid_t pid, const std::string& name) {
    const std::optional<std::string> environment = readProcessFile(pid, "environ");
    if (!environment) {
        return std::nullopt;
    }
    std::istringstream entries(*environment);
    std::string entry;
    const std::string prefix = name + "=";
    while (std::getline(entries, entry, '\0')) {
        if (entry.compare(0, prefix.size(), prefix) == 0) {
            return entry.substr(prefix.size());
        }
    }
    return std::nullopt;
}

std::vector<pid_t> livePidsWithEnvironment(const std::string& name, const std::string& value) {
    std::vector<pid_t> matching;
    for (const pid_t pid : allPids()) {
        const std::optional<ProcessStatus> status = statusOf(pid);
        if (status && status->state != 'Z' && environmentValueOf(pid, name) == value) {
            matching.push_back(pid);
        }
    }
    return matching;
}

std::vector<pid_t> unreapedZombieChildrenOf(const std::vector<pid_t>& parents) {
    const pid_t self = ::getpid();
    std::vector<pid_t> zombies;
    for (const pid_t pid : allPids()) {
        const std::optional<ProcessStatus> status = statusOf(pid);
        if (status && status->state == 'Z' &&
            (status->parent == self ||
             std::find(parents.begin(), parents.end(), status->parent) != parents.end())) {
            zombies.push_back(pid);
        }
    }
    return zombies;
}

void pauseProcess(pid_t pid) {
    if (::kill(pid, SIGSTOP) != 0) {
        throwSystemError("kill SIGSTOP " + std::to_string(pid));
    }
    // The signal takes effect when the process is next scheduled, not when kill returns.
    const bool stopped = waitUntil(
        [&] {
            const std::optional<ProcessStatus> status = statusOf(pid);
            return status && status->state == 'T';
        },
        std::chrono::seconds(10));
    if (!stopped) {
        throw std::runtime_error("process " + std::to_string(pid) + " did not stop");
    }
}

void resumeProcess(pid_t pid) {
    ::kill(pid, SIGCONT);
}

std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const pid_t pid : allPids()) {
        const std::optional<ProcessStatus> status = statusOf(pid);
        if (status && status->parent == parent && status->state != 'Z') {
            children.push_back(pid);
        }
    }
    return children;
}

std::vector<std::string> commandLineOf(pid_t pid) {
    std::istringstream file(readProcessFile(pid, "cmdline").value_or(""));
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(file, argument, '\0');) {
        arguments.push_back(argument);
    }
    return arguments;
}

std::vector<std::string> mappedFilesOf(pid_t pid) {
    // "address perms offset dev inode path", the path from the first '/' on.
    std::istringstream maps(readProcessFile(pid, "maps").value_or(""));
    std::vector<std::string> files;
    for (std::string line; std::getline(maps, line);) {
        const std::size_t path = line.find('/');
        if (path != std::string::npos &&
            std::find(files.begin(), files.end(), line.substr(path)) == files.end()) {
            files.push_back(line.substr(path));
        }
    }
    return files;
}

} // namespace testsupport
