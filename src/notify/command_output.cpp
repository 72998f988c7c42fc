#include "command_output.h"

#include "posix/spawned_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// Both ends of a pipe, closed on exec: the child gets its end only through a dup2 of its own.
struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;

    bool open() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            return false;
        }
        readEnd = ends[0];
        writeEnd = ends[1];
        return true;
    }
    void closeWriteEnd() { closeEnd(writeEnd); }
    ~Pipe() {
        closeEnd(readEnd);
        closeEnd(writeEnd);
    }

private:
    static void closeEnd(int& descriptor) {
        if (descriptor >= 0) {
            ::close(descriptor);
            descriptor = -1;
        }
    }
};

// Reads both streams until the program has closed them or the deadline has passed. Reading
// them together means that a program which fills one pipe while we wait on the other cannot
// stall.
void drain(int outputEnd, std::string& output, int errorEnd, std::string& errors,
           std::chrono::steady_clock::time_point deadline) {
    pollfd streams[2] = {{outputEnd, POLLIN, 0}, {errorEnd, POLLIN, 0}};
    std::string* texts[2] = {&output, &errors};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return;
        }
        const int ready = ::poll(streams, 2, static_cast<int>(left.count()));
        if (ready == 0) {
            return;
        }
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        for (int stream = 0; stream < 2; ++stream) {
            if (streams[stream].fd < 0 || streams[stream].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t count = ::read(streams[stream].fd, buffer, sizeof buffer);
            if (count > 0) {
                texts[stream]->append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                streams[stream].fd = -1;
                --open;
            }
        }
    }
}

std::string lastLineOf(std::string text) {
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    const std::string::size_type newline = text.find_last_of('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

} // namespace

bool runForOutput(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                  std::string& output, std::string& failure) {
    const TimeLimit timeLimit(limit);
    Pipe outputPipe;
    Pipe errorPipe;
    if (!outputPipe.open() || !errorPipe.open()) {
        failure = std::string("cannot create a pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outputPipe.writeEnd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errorPipe.writeEnd, STDERR_FILENO);
    // A process group of its own, so that on a time-out whatever it started ends with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const pid_t child = spawnProgram(argv, &actions, &attributes, failure);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (child < 0) {
        return false;
    }
    outputPipe.closeWriteEnd();
    errorPipe.closeWriteEnd();

    std::string errors;
    drain(outputPipe.readEnd, output, errorPipe.readEnd, errors, timeLimit.deadline);
    const ProgramEnd end = waitForProgram(child, argv[0], timeLimit, failure);
    if (end == ProgramEnd::failed) {
        // What the program said of its failure tells more than its exit status.
        const std::string said = lastLineOf(errors);
        if (!said.empty()) {
            failure = argv[0] + ": " + said;
        }
    }
    return end == ProgramEnd::succeeded;
}
