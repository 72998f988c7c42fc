#pragma once

#include "notice_text.h"

#include <string>

// Shows `notice` to the user; false, with the reason in `failure`, when it cannot be shown. Each
// platform implements this in a source file of its own:
// - notification_freedesktop.cpp: through the desktop's notification server, the
//   org.freedesktop.Notifications service on the session bus, in place of shotnote's previous
//   notification; false when there is no session bus, no server on it, or no answer in time.
// - notification_win.cpp: as a balloon of the Windows notification area (a toast on Windows 10
//   and 11); false when there is no notification area. Returns once the balloon is over.
bool showNotification(const Notice& notice, std::string& failure);
