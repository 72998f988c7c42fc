#pragma once

#include <cstdint>
#include <optional>
#include <string>

// shotnote's notification while it is still shown: the id that the notification server gave
// it, kept so that the next run replaces it instead of piling up beside it, and the connection
// to the session bus (its unique name) that sent it and follows it on the screen until it is
// gone (notification_watch.h). It lives in the user's runtime folder ($XDG_RUNTIME_DIR):
// private to the user, on a RAM file system, and emptied when the user's last session ends,
// so an id is not carried over to the server of a later login.
struct StoredNotification {
    std::uint32_t id = 0;
    std::string follower;
};

// The stored notification; nothing when none is stored, the runtime folder is not set, or the
// file holds anything but an id and a bus connection's unique name.
std::optional<StoredNotification> readStoredNotification();

// Keeps `notification` for the next run. False where the runtime folder is not set or not
// writable: the next notification then simply does not replace this one.
bool storeNotification(const StoredNotification& notification);

// Whether the stored notification is followed by `follower`: a later run that stored its own
// has taken over from it.
bool notificationIsFollowedBy(const std::string& follower);

// Removes the stored notification once it is gone, unless a later run has stored its own.
void forgetNotification(const std::string& follower);

// The folder that holds the stored notification, to watch it for a later run's; empty where
// there is no usable runtime folder.
std::string notificationIdFolder();
