#pragma once

// The dunst notification daemon, as Debian ships it, on a private X server and session bus.
#include "fixtures.h"
#include "process.h"
#include "session_bus.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// dunst's setting "markup": "full" reads a body's markup and offers the capability
// "body-markup" (as Debian sets it up), "strip" drops the tags and offers it too, "no" shows the
// body as it is and does not offer it.
enum class DunstMarkup { Full, Strip, No };

// A notification as dunst keeps it in its history.
struct ShownNotification {
    std::int32_t id = 0;
    std::string appName;
    std::string summary;
    // The body as dunst displays it: its markup's text, tags left out and entities read.
    std::string text;
};

class DunstServer {
public:
    // Starts dunst with its settings and log in `folder`, and returns once it owns
    // org.freedesktop.Notifications; throws std::runtime_error when it does not.
    DunstServer(const std::string& display, const std::string& busAddress,
                const std::string& folder, DunstMarkup markup);
    ~DunstServer();
    DunstServer(const DunstServer&) = delete;
    DunstServer& operator=(const DunstServer&) = delete;

    // The notifications on display now.
    std::uint32_t displayedCount() const;
    // Closes every notification on display, which puts it into the history.
    void closeAll() const;
    // The history, newest first.
    std::vector<ShownNotification> history() const;
    // What dunst has written to its log since the last call about a body whose markup it could
    // not read, which it then shows as it is; empty when it read every body.
    std::string markupComplaints();

private:
    BusClient client_;
    std::string logPath_;
    std::uintmax_t logRead_ = 0;
    std::unique_ptr<ChildProcess> dunst_;
};

} // namespace testsupport
