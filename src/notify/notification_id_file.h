#pragma once

#include <cstdint>

// The id that the notification server gave shotnote's last notification, kept so that the next
// one replaces it instead of piling up beside it. It lives in the user's runtime folder
// ($XDG_RUNTIME_DIR): private to the user, on a RAM file system, and emptied when the user's
// last session ends, so an id is not carried over to the server of a later login.

// The stored id, or 0 (no notification to replace) when none is stored, the runtime folder is
// not set, or the file holds anything but an id.
std::uint32_t readNotificationId();

// Keeps `id` for the next run. Does nothing where the runtime folder is not set or not
// writable: the next notification then simply does not replace this one.
void storeNotificationId(std::uint32_t id);
