#include "notify_settings.h"

#include <cstdlib>

// Where Mac programs keep the files of their settings that the user edits: a folder of their
// own in ~/Library/Application Support.
std::optional<std::filesystem::path> notifySettingsLocation() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(home) / "Library" / "Application Support" / "shotnote" /
           "notify.conf";
}
