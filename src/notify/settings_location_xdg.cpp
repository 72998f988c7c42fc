#include "notify_settings.h"

#include <cstdlib>

std::optional<std::filesystem::path> notifySettingsLocation() {
    // A relative XDG_CONFIG_HOME, set by mistake, is ignored, as freedesktop's base directory
    // rules ask.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/') {
        return std::filesystem::path(configHome) / "shotnote" / "notify.conf";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::filesystem::path(home) / ".config" / "shotnote" / "notify.conf";
    }
    return std::nullopt;
}
