#include "process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// Descriptors above the standard ones and the passed one: the child parks its descriptors
// here while it lays out 0..3, so that no copy overwrites a source still to be copied.
constexpr int parkingDescriptor = 64;

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset();
            descriptor_ = other.release();
        }
        return *this;
    }

    int get() const { return descriptor_; }
    bool isOpen() const { return descriptor_ >= 0; }
    int release() { return std::exchange(descriptor_, -1); }
    void reset() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
            descriptor_ = -1;
        }
    }

private:
    int descriptor_ = -1;
};

struct Pipe {
    FileDescriptor readEnd;
    FileDescriptor writeEnd;
};

[[noreturn]] void throwSystemError(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Close-on-exec everywhere, so that one child never inherits another child's pipe ends; the
// child copies the ends it needs onto 0..3, which clears the flag on the copies.
Pipe makePipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throwSystemError("pipe2");
    }
    return {FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

FileDescriptor openDevNull() {
    FileDescriptor devNull(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!devNull.isOpen()) {
        throwSystemError("open /dev/null");
    }
    return devNull;
}

std::string findProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    throw std::runtime_error("cannot run " + name + ": not found in PATH (is it installed?)");
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

struct ChildDescriptors {
    int input;
    int output;
    int error;
    int passedAsThree; // -1 for none
    // The process that forks; set for programs that must not outlive the test process.
    pid_t endWithParent;
};

// Only async-signal-safe calls between fork and exec: the test process may have threads.
[[noreturn]] void becomeProgram(const char* program, char* const argv[], char* const envp[],
                                const ChildDescriptors& descriptors, int failureReport) {
    // The parent ignores SIGPIPE, and an ignored signal would survive exec.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        ::sigaction(signalNumber, &defaultAction, nullptr);
    }
    sigset_t nothingBlocked;
    ::sigemptyset(&nothingBlocked);
    ::sigprocmask(SIG_SETMASK, &nothingBlocked, nullptr);
    ::setpgid(0, 0);
    // A test killed on timeout runs no destructors; its X server and clipboard manager go
    // instead of lingering on a display number.
    if (descriptors.endWithParent > 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != descriptors.endWithParent) {
            ::_exit(127);
        }
    }

    const int report = ::fcntl(failureReport, F_DUPFD_CLOEXEC, parkingDescriptor);
    const int sources[] = {descriptors.input, descriptors.output, descriptors.error,
                           descriptors.passedAsThree};
    const int count = descriptors.passedAsThree >= 0 ? 4 : 3;
    int parked[4] = {-1, -1, -1, -1};
    for (int target = 0; target < count; ++target) {
        parked[target] = ::fcntl(sources[target], F_DUPFD, parkingDescriptor);
    }
    for (int target = 0; target < count; ++target) {
        if (parked[target] < 0 || ::dup2(parked[target], target) < 0) {
            const int error = errno;
            (void)!::write(report, &error, sizeof error);
            ::_exit(127);
        }
    }
    // Nothing else of the test process leaks into the program.
    if (::close_range(count, report - 1, 0) != 0 || ::close_range(report + 1, ~0U, 0) != 0) {
        for (int descriptor = count; descriptor < 1024; ++descriptor) {
            if (descriptor != report) {
                ::close(descriptor);
            }
        }
    }
    ::execve(program, argv, envp);
    const int error = errno;
    (void)!::write(report, &error, sizeof error);
    ::_exit(127);
}

pid_t launch(const std::vector<std::string>& argv, const EnvironmentChanges& changes,
             const ChildDescriptors& descriptors) {
    if (argv.empty()) {
        throw std::invalid_argument("launch: empty argument vector");
    }
    const std::string program = findProgram(argv.front());
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment = environmentWith(changes);
    const std::vector<char*> argumentPointers = pointersTo(arguments);
    const std::vector<char*> environmentPointers = pointersTo(environment);

    // The child writes errno here when exec fails; a successful exec closes it empty.
    Pipe failureReport = makePipe();
    const pid_t pid = ::fork();
    if (pid < 0) {
        throwSystemError("fork");
    }
    if (pid == 0) {
        becomeProgram(program.c_str(), argumentPointers.data(), environmentPointers.data(),
                      descriptors, failureReport.writeEnd.get());
    }
    // Also set here, so that the group exists before anyone signals it.
    ::setpgid(pid, pid);
    failureReport.writeEnd.reset();

    int execError = 0;
    ssize_t got;
    do {
        got = ::read(failureReport.readEnd.get(), &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
        int status;
        ::waitpid(pid, &status, 0);
        throw std::runtime_error("cannot run " + program + ": " + std::strerror(execError));
    }
    return pid;
}

void ignoreSigpipe() {
    // Writing standard input to a program that has already exited must give EPIPE, not end
    // the test process.
    static const bool ignored = [] {
        ::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)ignored;
}

void recordWaitStatus(int status, RunResult& result) {
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
}

int millisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// Reads what is there; closes the descriptor at end of file or on error.
void drainInto(FileDescriptor& source, std::string& sink) {
    char buffer[4096];
    const ssize_t got = ::read(source.get(), buffer, sizeof buffer);
    if (got > 0) {
        sink.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
        source.reset();
    }
}

} // namespace

std::vector<std::string> environmentWith(const EnvironmentChanges& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    for (const std::string& change : changes) {
        const std::string name = change.substr(0, change.find('='));
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const std::string& entry) {
                                         return entry.compare(0, name.size() + 1, name + "=") == 0;
                                     }),
                      entries.end());
        if (change.find('=') != std::string::npos) {
            entries.push_back(change);
        }
    }
    return entries;
}

RunResult runProcess(const std::vector<std::string>& argv, const RunOptions& options) {
    ignoreSigpipe();
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(options.timeout);

    FileDescriptor devNull = openDevNull();
    Pipe inputPipe, outputPipe, errorPipe;
    if (options.input) {
        inputPipe = makePipe();
    }
    const bool capture = options.output == OutputMode::Capture;
    if (capture) {
        outputPipe = makePipe();
        errorPipe = makePipe();
    }
    ChildDescriptors descriptors{};
    descriptors.input = options.input ? inputPipe.readEnd.get() : devNull.get();
    descriptors.output = capture ? outputPipe.writeEnd.get() : devNull.get();
    descriptors.error = capture ? errorPipe.writeEnd.get() : devNull.get();
    descriptors.passedAsThree = -1;
    descriptors.endWithParent = 0;

    const pid_t pid = launch(argv, options.environment, descriptors);
    inputPipe.readEnd.reset();
    outputPipe.writeEnd.reset();
    errorPipe.writeEnd.reset();
    devNull.reset();
    if (inputPipe.writeEnd.isOpen()) {
        ::fcntl(inputPipe.writeEnd.get(), F_SETFL, O_NONBLOCK);
    }

    RunResult result;
    result.processGroup = pid;
    const std::string input = options.input.value_or("");
    std::size_t inputWritten = 0;
    if (input.empty()) {
        inputPipe.writeEnd.reset();
    }
    bool exited = false;
    for (;;) {
        if (!exited) {
            int status;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                recordWaitStatus(status, result);
            }
        }
        const bool pipesOpen = outputPipe.readEnd.isOpen() || errorPipe.readEnd.isOpen() ||
                               inputPipe.writeEnd.isOpen();
        if (exited && !pipesOpen) {
            break;
        }
        if (Clock::now() >= deadline) {
            result.timedOut = true;
            break;
        }

        std::vector<pollfd> watched;
        if (outputPipe.readEnd.isOpen()) {
            watched.push_back({outputPipe.readEnd.get(), POLLIN, 0});
        }
        if (errorPipe.readEnd.isOpen()) {
            watched.push_back({errorPipe.readEnd.get(), POLLIN, 0});
        }
        if (inputPipe.writeEnd.isOpen()) {
            watched.push_back({inputPipe.writeEnd.get(), POLLOUT, 0});
        }
        // Exit is noticed by polling waitpid, so a pipe wait never lasts long while the
        // program may still be running.
        const int slice = std::min(millisecondsUntil(deadline), exited ? INT_MAX : 20);
        if (::poll(watched.data(), watched.size(), slice) <= 0) {
            continue;
        }
        for (const pollfd& entry : watched) {
            if (entry.revents == 0) {
                continue;
            }
            if (entry.fd == outputPipe.readEnd.get()) {
                drainInto(outputPipe.readEnd, result.out);
            } else if (entry.fd == errorPipe.readEnd.get()) {
                drainInto(errorPipe.readEnd, result.err);
            } else if ((entry.revents & POLLOUT) != 0) {
                const ssize_t put =
                    ::write(entry.fd, input.data() + inputWritten, input.size() - inputWritten);
                if (put > 0) {
                    inputWritten += static_cast<std::size_t>(put);
                }
                if ((put < 0 && errno != EAGAIN && errno != EINTR) ||
                    inputWritten == input.size()) {
                    inputPipe.writeEnd.reset();
                }
            } else {
                // The program closed its standard input before reading all of it.
                inputPipe.writeEnd.reset();
            }
        }
    }

    if (result.timedOut) {
        ::kill(-pid, SIGKILL);
        if (!exited) {
            int status;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            recordWaitStatus(status, result);
        }
    }
    result.elapsedSeconds = Seconds(Clock::now() - start).count();
    return result;
}

std::ostream& operator<<(std::ostream& stream, const RunResult& result) {
    if (result.exited) {
        stream << "exit status " << result.exitStatus;
    } else if (result.signal != 0) {
        stream << "killed by signal " << result.signal << " (" << ::strsignal(result.signal) << ")";
    } else {
        stream << "still running";
    }
    stream << (result.timedOut ? ", TIMED OUT" : "") << " after " << result.elapsedSeconds
           << " s\nstdout: \"" << result.out << "\"\nstderr: \"" << result.err << "\"\n";
    return stream;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const SpawnOptions& options) {
    ignoreSigpipe();
    FileDescriptor devNull = openDevNull();
    Pipe outputPipe;
    if (options.readableOutput) {
        outputPipe = makePipe();
    }
    Pipe inputPipe;
    if (options.writableInput) {
        inputPipe = makePipe();
    }
    ChildDescriptors descriptors{};
    descriptors.input = options.writableInput ? inputPipe.readEnd.get() : devNull.get();
    descriptors.output = options.readableOutput ? outputPipe.writeEnd.get() : devNull.get();
    FileDescriptor errorLog;
    if (!options.errorFile.empty()) {
        errorLog = FileDescriptor(
            ::open(options.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (!errorLog.isOpen()) {
            throw std::runtime_error("cannot write " + options.errorFile + ": " +
                                     std::strerror(errno));
        }
    }
    descriptors.error = errorLog.isOpen()      ? errorLog.get()
                        : options.inheritError ? STDERR_FILENO
                                               : devNull.get();
    descriptors.passedAsThree = options.descriptorAsThree;
    descriptors.endWithParent = ::getpid();
    pid_ = launch(argv, options.environment, descriptors);
    outputPipe_ = outputPipe.readEnd.release();
    inputPipe_ = inputPipe.writeEnd.release();
}

ChildProcess::~ChildProcess() {
    stop();
    if (outputPipe_ >= 0) {
        ::close(outputPipe_);
    }
    closeInput();
}

void ChildProcess::writeInput(const std::string& text) {
    // The test ignores SIGPIPE: a program that has gone away shows as EPIPE.
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t wrote =
            inputPipe_ < 0 ? -1 : ::write(inputPipe_, text.data() + written, text.size() - written);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote < 0) {
            throw std::runtime_error("cannot write to the program's standard input: " +
                                     std::string(std::strerror(inputPipe_ < 0 ? EBADF : errno)));
        }
        written += static_cast<std::size_t>(wrote);
    }
}

void ChildProcess::closeInput() {
    if (inputPipe_ >= 0) {
        ::close(inputPipe_);
        inputPipe_ = -1;
    }
}

std::optional<std::string> ChildProcess::readLine(Seconds within) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(within);
    for (;;) {
        const std::size_t newline = pendingOutput_.find('\n');
        if (newline != std::string::npos) {
            std::string line = pendingOutput_.substr(0, newline);
            pendingOutput_.erase(0, newline + 1);
            return line;
        }
        if (outputPipe_ < 0) {
            return std::nullopt;
        }
        pollfd readable{outputPipe_, POLLIN, 0};
        const int ready = ::poll(&readable, 1, millisecondsUntil(deadline));
        if (ready == 0) {
            return std::nullopt;
        }
        if (ready < 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t got = ::read(outputPipe_, buffer, sizeof buffer);
        if (got > 0) {
            pendingOutput_.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            ::close(outputPipe_);
            outputPipe_ = -1;
        }
    }
}

bool ChildProcess::running() {
    if (reaped_) {
        return false;
    }
    if (::waitpid(pid_, &waitStatus_, WNOHANG) == pid_) {
        reaped_ = true;
    }
    return !reaped_;
}

std::optional<int> ChildProcess::waitForExit(Seconds within) {
    if (!waitUntil([this] { return !running(); }, within)) {
        return std::nullopt;
    }
    return waitStatus_;
}

int ChildProcess::stop(Seconds grace) {
    if (reaped_ || pid_ < 0) {
        return -1;
    }
    ::kill(-pid_, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(grace);
    int status = 0;
    for (;;) {
        const pid_t waited = ::waitpid(pid_, &status, WNOHANG);
        if (waited == pid_ || (waited < 0 && errno != EINTR)) {
            break;
        }
        if (Clock::now() >= deadline) {
            ::kill(-pid_, SIGKILL);
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reaped_ = true;
    waitStatus_ = status;
    return status;
}

} // namespace testsupport
