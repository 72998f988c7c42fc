#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace testsupport {

// Ends the forks of a process that never reach exec, for as long as the object lives.
//
// GNOME Shell 43 starts ibus-daemon (js/misc/ibusManager.js) with GLib.spawn_async and a child
// set-up function written in JavaScript, which runs in the forked child before exec and looks
// up a GObject type. When another thread of the shell (a GIO worker registering a type) held
// GObject's type lock at the moment of the fork, the child waits for that lock for ever, and the
// shell's main thread waits for ever to hear that the child has exec'd: the shell then never
// answers a client again. A busy machine makes the overlap likely enough to stall one start in a
// few. A child that still runs the shell's own program after `limit` is such a fork; ending it
// lets the shell go on as it does when ibus-daemon cannot be started, which it logs and
// tolerates.
class StalledSpawnBreaker {
public:
    StalledSpawnBreaker(pid_t parent, std::chrono::milliseconds limit);
    ~StalledSpawnBreaker();
    StalledSpawnBreaker(const StalledSpawnBreaker&) = delete;
    StalledSpawnBreaker& operator=(const StalledSpawnBreaker&) = delete;

private:
    void watch();
    void endStalledForks(std::map<pid_t, std::chrono::steady_clock::time_point>& firstSeen);

    const pid_t parent_;
    const std::chrono::milliseconds limit_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread watcher_;
};

} // namespace testsupport
