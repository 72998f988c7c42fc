#include "notification_id_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string idFilePath() {
    const std::string folder = notificationIdFolder();
    return folder.empty() ? folder : folder + "/shotnote-notification-id";
}

// A unique name that the bus gives a connection, such as ":1.42".
bool isUniqueName(const std::string& name) {
    return name.size() >= 2 && name.size() <= 255 && name[0] == ':' &&
           name.find_first_not_of("0123456789.", 1) == std::string::npos;
}

} // namespace

std::string notificationIdFolder() {
    // A relative runtime folder is to be ignored.
    const char* runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeFolder == nullptr || runtimeFolder[0] != '/') {
        return std::string();
    }
    return runtimeFolder;
}

std::optional<StoredNotification> readStoredNotification() {
    const std::string path = idFilePath();
    if (path.empty()) {
        return std::nullopt;
    }
    // "ID FOLLOWER\n"
    std::ifstream file(path);
    std::string text;
    if (!std::getline(file, text)) {
        return std::nullopt;
    }
    const std::size_t blank = text.find(' ');
    const std::string id = text.substr(0, blank);
    if (blank == std::string::npos || id.empty() || id.size() > 10 ||
        id.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const unsigned long long value = std::stoull(id);
    StoredNotification stored{static_cast<std::uint32_t>(value), text.substr(blank + 1)};
    if (value == 0 || value > UINT32_MAX || !isUniqueName(stored.follower)) {
        return std::nullopt;
    }
    return stored;
}

bool storeNotification(const StoredNotification& notification) {
    const std::string path = idFilePath();
    if (path.empty()) {
        return false;
    }
    // Written beside the file and renamed over it, so that a run started at the same moment
    // reads the old notification or the new one, never half of one.
    std::string temporary = path + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        return false;
    }
    const std::string text = std::to_string(notification.id) + " " + notification.follower + "\n";
    const bool written =
        ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (::close(descriptor) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool notificationIsFollowedBy(const std::string& follower) {
    const std::optional<StoredNotification> stored = readStoredNotification();
    return stored && stored->follower == follower;
}

void forgetNotification(const std::string& follower) {
    if (notificationIsFollowedBy(follower)) {
        ::unlink(idFilePath().c_str());
    }
}
