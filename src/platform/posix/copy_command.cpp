#include "copy_command.h"

#include "anonymous_file.h"

#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// A descriptor above the standard ones and closed on exec: the only copy the program gets is
// the one placed on its standard input. Were the caller started with 0, 1 or 2 closed, a new
// descriptor could otherwise land there and be passed on by accident.
int moveAboveStandardDescriptors(int descriptor) {
    const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(descriptor);
    return moved;
}

// The program's standard input: a pipe that already holds the whole text and whose write end
// is closed, so the program reads the text and then end of file. A write of at most PIPE_BUF
// bytes to an empty pipe never blocks, so no reader has to run yet.
int inputHolding(const std::string& text, std::string& failure) {
    if (text.size() > PIPE_BUF) {
        failure = "the text is too long for a pipe";
        return -1;
    }
    int ends[2];
    if (::pipe(ends) != 0) {
        failure = std::string("cannot create a pipe: ") + std::strerror(errno);
        return -1;
    }
    const int readEnd = moveAboveStandardDescriptors(ends[0]);
    const int writeEnd = moveAboveStandardDescriptors(ends[1]);
    const bool written =
        readEnd >= 0 && writeEnd >= 0 &&
        ::write(writeEnd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (writeEnd >= 0) {
        ::close(writeEnd);
    }
    if (!written) {
        failure = std::string("cannot fill a pipe: ") + std::strerror(errno);
        if (readEnd >= 0) {
            ::close(readEnd);
        }
        return -1;
    }
    return readEnd;
}

// Where a clipboard program explains a failure, the explanation is its first line; an error line
// has room for a part of it only.
constexpr std::size_t explanationLimit = 160;

// The first line with text that the program wrote to standard error, bounded, with control
// characters as blanks; empty when it wrote nothing.
std::string firstLineWritten(int errors) {
    char buffer[1024];
    const ssize_t count = ::pread(errors, buffer, sizeof buffer, 0);
    std::string line;
    for (ssize_t index = 0; index < count; ++index) {
        const char byte = buffer[index];
        if (byte == '\n' || byte == '\r') {
            if (!line.empty()) {
                break;
            }
            continue;
        }
        line += static_cast<unsigned char>(byte) < 0x20 ? ' ' : byte;
    }
    if (line.size() > explanationLimit) {
        std::size_t end = explanationLimit;
        // Not in the middle of a UTF-8 sequence: continuation bytes are 10xxxxxx.
        while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) {
            --end;
        }
        line.resize(end);
    }
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

} // namespace

bool programInstalled(const std::string& program) {
    if (program.find('/') != std::string::npos) {
        return ::access(program.c_str(), X_OK) == 0;
    }
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

ProgramEnd runCopyCommand(const std::vector<std::string>& argv,
                          const std::optional<std::string>& input, std::chrono::milliseconds limit,
                          std::string& failure, const std::vector<std::string>* environment) {
    const TimeLimit timeLimit(limit);
    const int standardInput =
        input ? inputHolding(*input, failure) : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (standardInput < 0) {
        if (!input) {
            failure = std::string("cannot open /dev/null: ") + std::strerror(errno);
        }
        return ProgramEnd::failed;
    }
    const int errors = openAnonymousFile();
    if (errors < 0) {
        failure = std::string("cannot create a file for error messages: ") + std::strerror(errno);
        ::close(standardInput);
        return ProgramEnd::failed;
    }
    // Such programs leave a background process behind that keeps the text. Were it to inherit
    // the caller's standard output or error, `out=$(shotnote photo.jpg)` would wait for it; a
    // pipe for its errors would either hold us up until that process ends or, once we stopped
    // reading, end it with SIGPIPE when it writes. The file without a name does neither.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, standardInput, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);

    // A session of its own, so that an interrupt or hangup meant for the caller's process
    // group, such as Ctrl-C in the script that ran us, does not end that background process;
    // it also makes the program lead a process group, which a time-out ends whole.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    const pid_t child = spawnProgram(argv, &actions, &attributes, failure, environment);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(standardInput);
    ProgramEnd end = ProgramEnd::failed;
    if (child >= 0) {
        end = waitForProgram(child, argv[0], timeLimit, failure);
    }
    if (end == ProgramEnd::failed && child >= 0) {
        const std::string explanation = firstLineWritten(errors);
        if (!explanation.empty()) {
            failure += ": " + explanation;
        }
    }
    ::close(errors);
    return end;
}
