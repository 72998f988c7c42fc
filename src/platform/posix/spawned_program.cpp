#include "spawned_program.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

// The null-terminated array of C strings that posix_spawn takes, pointing into `strings`.
std::vector<char*> nullTerminated(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (const std::string& text : strings) {
        pointers.push_back(const_cast<char*>(text.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

pid_t spawnProgram(const std::vector<std::string>& argv, const posix_spawn_file_actions_t* actions,
                   const posix_spawnattr_t* attributes, std::string& failure,
                   const std::vector<std::string>* environment) {
    std::vector<char*> arguments = nullTerminated(argv);
    std::vector<char*> variables;
    if (environment != nullptr) {
        variables = nullTerminated(*environment);
    }

    pid_t child = -1;
    const int spawnError =
        ::posix_spawnp(&child, arguments[0], actions, attributes, arguments.data(),
                       environment ? variables.data() : environ);
    if (spawnError != 0) {
        failure = "cannot run " + argv[0] + ": " + std::strerror(spawnError);
        return -1;
    }
    return child;
}

std::vector<std::string> environmentWith(const std::string& assignment) {
    const std::string name = assignment.substr(0, assignment.find('=')) + "=";
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::strncmp(*variable, name.c_str(), name.size()) != 0) {
            environment.emplace_back(*variable);
        }
    }
    environment.push_back(assignment);
    return environment;
}

namespace {

// Reaps `child` if it has ended: 1 when it has, 0 while it runs, -1 on an error of waitpid.
int reapIfEnded(pid_t child, int& status) {
    pid_t waited;
    do {
        waited = ::waitpid(child, &status, WNOHANG);
    } while (waited < 0 && errno == EINTR);
    return waited == child ? 1 : waited == 0 ? 0 : -1;
}

void killGroupAndReap(pid_t child) {
    ::kill(-child, SIGKILL);
    // Should the child not lead a group after all, it still ends, and the wait below returns.
    ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

ProgramEnd waitForProgram(pid_t child, const std::string& program, const TimeLimit& limit,
                          std::string& failure) {
    using Clock = std::chrono::steady_clock;
    // Polling keeps the wait portable and free of signal handlers; the short first pauses keep a
    // program that ends at once, as wl-copy does, from waiting on the poll.
    auto pause = std::chrono::microseconds(200);
    int status = 0;
    int reaped;
    while ((reaped = reapIfEnded(child, status)) == 0) {
        const auto now = Clock::now();
        if (now >= limit.deadline) {
            killGroupAndReap(child);
            failure = program + " did not finish within " + secondsText(limit.length);
            return ProgramEnd::timedOut;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, limit.deadline - now));
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(2));
    }
    if (reaped < 0) {
        failure = "cannot wait for " + program + ": " + std::strerror(errno);
        return ProgramEnd::failed;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return ProgramEnd::succeeded;
    }
    failure = WIFEXITED(status)
                  ? program + " failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")"
                  : program + " was ended by signal " + std::to_string(WTERMSIG(status));
    return ProgramEnd::failed;
}

std::string secondsText(std::chrono::milliseconds limit) {
    const long long milliseconds = limit.count();
    std::string text = std::to_string(milliseconds / 1000);
    if (milliseconds % 1000 != 0) {
        std::string fraction = std::to_string(1000 + milliseconds % 1000).substr(1);
        while (fraction.back() == '0') {
            fraction.pop_back();
        }
        text += "." + fraction;
    }
    return text + " s";
}
