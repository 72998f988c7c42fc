#include "notify_settings.h"

#include <cstdlib>

std::optional<std::filesystem::path> notifySettingsLocation() {
    // The wide form: a user's profile folder often has letters beyond the code page.
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (appData == nullptr || appData[0] == L'\0') {
        return std::nullopt;
    }
    return std::filesystem::path(appData) / L"shotnote" / L"notify.conf";
}
