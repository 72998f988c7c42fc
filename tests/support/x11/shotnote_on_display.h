#pragma once

// Running the built shotnote against one X server, and what a run may leave behind there.
#include "process.h"
#include "process_inspection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace testsupport {

// Runs `program`, shotnote or a copy of it, with DISPLAY set to `display` and without
// WAYLAND_DISPLAY, so that a desktop session around the test run cannot lead it elsewhere;
// later environment changes override these.
inline RunResult runProgramOn(const std::string& program, const std::string& display,
                              const std::vector<std::string>& arguments,
                              const EnvironmentChanges& environment = {},
                              Seconds timeout = std::chrono::seconds(30)) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    RunOptions options;
    options.environment = {"DISPLAY=" + display, "WAYLAND_DISPLAY"};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    options.timeout = timeout;
    return runProcess(argv, options);
}

// Runs the built shotnote so.
inline RunResult runShotnoteOn(const std::string& display,
                               const std::vector<std::string>& arguments,
                               const EnvironmentChanges& environment = {},
                               Seconds timeout = std::chrono::seconds(30)) {
    return runProgramOn(SHOTNOTE_BINARY, display, arguments, environment, timeout);
}

// The shotnote processes started for `display`: tests run side by side, each with a server
// of its own, so holders of other displays are not counted.
inline std::vector<pid_t> holdersOn(const std::string& display) {
    std::vector<pid_t> ours;
    for (const pid_t pid : livePidsOfBinary(SHOTNOTE_BINARY)) {
        if (environmentValueOf(pid, "DISPLAY") == display) {
            ours.push_back(pid);
        }
    }
    return ours;
}

// The zombies that a test on the X server `display` leaves: children of the test process, or
// of a process started on that display, that nobody has reaped. The zombies of tests beside it,
// each with a display of its own, do not count.
inline std::vector<pid_t> unreapedZombiesOn(const std::string& display) {
    return unreapedZombieChildrenOf(livePidsWithEnvironment("DISPLAY", display));
}

// The only two ways a run may end: status 0 with nothing on stdout, or status 255 with exactly
// one line "Error '<message>'" on stdout; never a signal, never the time limit.
inline ::testing::AssertionResult endedCleanly(const RunResult& run) {
    const bool quietSuccess = run.exitStatus == 0 && run.out.empty();
    const std::string& out = run.out;
    const bool oneErrorLine =
        run.exitStatus == 255 && out.size() >= 9 && out.compare(0, 7, "Error '") == 0 &&
        out.compare(out.size() - 2, 2, "'\n") == 0 && std::count(out.begin(), out.end(), '\n') == 1;
    if (run.exited && !run.timedOut && (quietSuccess || oneErrorLine)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << run;
}

} // namespace testsupport
