#include "stalled_spawn_breaker.h"

#include "process.h"
#include "process_inspection.h"

#include <signal.h>

#include <iostream>
#include <string>

namespace testsupport {
namespace {

constexpr auto watchInterval = std::chrono::milliseconds(250);

} // namespace

StalledSpawnBreaker::StalledSpawnBreaker(pid_t parent, std::chrono::milliseconds limit)
    : parent_(parent), limit_(limit), watcher_([this] { watch(); }) {}

StalledSpawnBreaker::~StalledSpawnBreaker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    watcher_.join();
}

void StalledSpawnBreaker::watch() {
    std::map<pid_t, std::chrono::steady_clock::time_point> firstSeen;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_.wait_for(lock, watchInterval, [this] { return stopping_; })) {
        endStalledForks(firstSeen);
    }
}

void StalledSpawnBreaker::endStalledForks(
    std::map<pid_t, std::chrono::steady_clock::time_point>& firstSeen) {
    const std::string program = executableOf(parent_);
    if (program.empty()) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    std::map<pid_t, std::chrono::steady_clock::time_point> stillForks;
    for (const pid_t child : childrenOf(parent_)) {
        if (executableOf(child) != program) {
            continue;
        }
        const auto seen = firstSeen.find(child);
        const auto since = seen != firstSeen.end() ? seen->second : now;
        if (now - since < limit_) {
            stillForks[child] = since;
        } else if (::kill(child, SIGKILL) == 0) {
            std::cerr << "A fork of process " << parent_ << " (" << program
                      << ") did not reach exec within " << limit_.count() << " ms: ended it\n";
        }
    }
    firstSeen = std::move(stillForks);
}

} // namespace testsupport
