#include "user_languages.h"

#include <windows.h>

namespace platform {

// The languages chosen for the user's interface in Windows's settings, as Explorer shows its
// own menus in them: the first is the display language, those after it its fallbacks.
std::vector<std::string> preferredLanguages() {
    ULONG count = 0;
    ULONG size = 0;
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0) {
        return {};
    }
    std::wstring names(size, L'\0');
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size)) {
        return {};
    }
    // Each name ends in a zero, the list in one more; the names are ASCII, such as "de-DE".
    std::vector<std::string> languages;
    std::string language;
    for (const wchar_t letter : names) {
        if (letter == L'\0') {
            if (language.empty()) {
                break;
            }
            languages.push_back(language);
            language.clear();
        } else if (letter < 0x80) {
            language += static_cast<char>(letter);
        }
    }
    return languages;
}

// The folder "locale" beside the program, as the zip and the installer lay it out.
std::filesystem::path catalogueFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        // A path beyond the buffer is cut short; with room to spare, it is whole.
        path.resize(path.size() * 2);
    }
    return std::filesystem::path(path).parent_path() / L"locale";
}

} // namespace platform
