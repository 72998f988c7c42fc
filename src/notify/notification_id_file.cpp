#include "notification_id_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Empty where there is no usable runtime folder; a relative one is to be ignored.
std::string idFilePath() {
    const char* runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeFolder == nullptr || runtimeFolder[0] != '/') {
        return std::string();
    }
    return std::string(runtimeFolder) + "/shotnote-notification-id";
}

} // namespace

std::uint32_t readNotificationId() {
    const std::string path = idFilePath();
    if (path.empty()) {
        return 0;
    }
    std::ifstream file(path);
    std::string text;
    if (!std::getline(file, text) || text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    const unsigned long long id = std::stoull(text);
    return id <= UINT32_MAX ? static_cast<std::uint32_t>(id) : 0;
}

void storeNotificationId(std::uint32_t id) {
    const std::string path = idFilePath();
    if (path.empty()) {
        return;
    }
    // Written beside the file and renamed over it, so that a run started at the same moment
    // reads the old id or the new one, never half of one.
    std::string temporary = path + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        return;
    }
    const std::string text = std::to_string(id) + "\n";
    const bool written =
        ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (::close(descriptor) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
    }
}
