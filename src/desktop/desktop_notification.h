#pragma once

#include "notice_text.h"

#include <string>

// Shows `notice` through the desktop's notification server, the org.freedesktop.Notifications
// service on the session bus, in place of shotnote's previous notification. False, with the
// reason in `failure`, when there is no session bus, no server on it, or no answer in time.
bool showNotification(const Notice& notice, std::string& failure);
