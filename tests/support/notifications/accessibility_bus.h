#pragma once

// The accessibility bus (AT-SPI) of a private session, and the notifications that a program
// shows on the screen as a screen reader reads them through it.
#include "process.h"

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// A notification on the screen, as the server shows it.
struct NotificationOnScreen {
    // The labels shown beside it in its window: Plasma's header names the program that speaks;
    // GNOME Shell's banner has none.
    std::vector<std::string> header;
    // The texts shown inside it, in their order: the summary, then the body, each as the
    // server shows it (its markup read; GNOME Shell's banner on one line).
    std::vector<std::string> texts;
};

// at-spi-bus-launcher on the session bus at `sessionBusAddress`, which starts the
// accessibility bus and its registry: the programs of the session that are accessible join it
// as they start. Construction returns once the session bus names it (org.a11y.Bus); it throws
// std::runtime_error when it does not. The launcher, its bus and its registry end with it.
class AccessibilityBus {
public:
    // The launcher keeps its bus's socket in `runtimeFolder`, which must outlive it. On an X
    // server, it names its bus on the `display`'s root window too, where Qt's programs find it.
    AccessibilityBus(const std::string& sessionBusAddress, const std::string& runtimeFolder,
                     const std::string& display = "");
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // The notifications that the program `process` shows now, in the order of its accessible
    // tree; throws std::runtime_error when the accessibility bus cannot be read.
    std::vector<NotificationOnScreen> notificationsShownBy(pid_t process) const;

private:
    std::string sessionBusAddress_;
    std::unique_ptr<ChildProcess> launcher_;
};

} // namespace testsupport
