#pragma once

#include "notice_text.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

using RunDeadline = std::chrono::steady_clock::time_point;

// The longest a run of shotnote-notify lasts, the copy and the notification together, whatever
// the clipboard, the session bus or the notification server do. Each platform's file sets it.
extern const std::chrono::milliseconds notifyRunLimit;

// Ends the process at `deadline`, with `status` as it stands then, where a call into the system
// may not return by itself. Each platform's file says whether it has such calls.
void guardRunDeadline(RunDeadline deadline, const std::atomic<int>& status);

// Shows `notice` to the user, done by `deadline`; false, with the reason in `failure`, when it
// cannot be shown. Each platform implements this in a source file of its own:
// - notification_freedesktop.cpp: through the desktop's notification server, the
//   org.freedesktop.Notifications service on the session bus, in place of shotnote's previous
//   notification while that one is still shown; false when there is no session bus, no server
//   on it, or no answer in time.
// - notification_win.cpp: as a balloon of the Windows notification area (a toast on Windows 10
//   and 11); false when there is no notification area. Returns once the balloon is over, or at
//   the deadline.
// - notification_macos.cpp: through the system's osascript and AppleScript's `display
//   notification`, the texts passed as the script's arguments; false when osascript fails or
//   has not returned in time.
bool showNotification(const Notice& notice, RunDeadline deadline, std::string& failure);

// Runs `delivery`, the showing of the notification, in the way that makes the run's caller wait
// least. Each platform's notification file implements it:
// - notification_freedesktop.cpp: in a process forked for it, which keeps the run's standard
//   output and error until the server has answered, so that the run itself returns as soon as
//   the lines are on the clipboard: the server's answer takes longer than the rest of the run,
//   and nothing the caller is told depends on it. That process then lets go of everything of
//   the run's and follows the notification on the screen until it is gone, or for at most a
//   few minutes, so that the next run knows whether to replace it;
// - notification_win.cpp: in the run itself, whose process the balloon's icon needs;
// - notification_macos.cpp: in the run itself, as osascript returns once the notification is
//   posted.
void deliverNotification(const std::function<void()>& delivery);
