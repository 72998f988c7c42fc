#include "spawned_program.h"

#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

pid_t spawnProgram(const std::vector<std::string>& argv, const posix_spawn_file_actions_t* actions,
                   const posix_spawnattr_t* attributes, std::string& failure) {
    std::vector<char*> arguments;
    for (const std::string& argument : argv) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);

    pid_t child = -1;
    const int spawnError =
        ::posix_spawnp(&child, arguments[0], actions, attributes, arguments.data(), environ);
    if (spawnError != 0) {
        failure = "cannot run " + argv[0] + ": " + std::strerror(spawnError);
        return -1;
    }
    return child;
}

bool waitForSuccess(pid_t child, const std::string& program, std::string& failure) {
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0) {
        failure = "cannot wait for " + program + ": " + std::strerror(errno);
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return true;
    }
    failure = WIFEXITED(status)
                  ? program + " failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")"
                  : program + " was ended by signal " + std::to_string(WTERMSIG(status));
    return false;
}
