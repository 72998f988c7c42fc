// shotnote-path: puts a folder on the user's PATH (the value Path under
// HKEY_CURRENT_USER\Environment) or takes it off again, for the installer and the uninstaller:
//   shotnote-path add FOLDER      appends ";FOLDER", unless the folder is already an entry
//   shotnote-path remove FOLDER   takes out each entry FOLDER with the separator before it (after
//                                 it, for the first entry); a value left empty is deleted
// The value is read and written whole, in UTF-16, whatever its length and its letters, and keeps
// its type (REG_EXPAND_SZ keeps its %VARIABLES% unexpanded). Adding and then removing gives back
// the value byte for byte. Running programs are told that the environment changed.
// Exit status: 0 done, 1 usage, 2 the registry refused.
#include <windows.h>

#include <string>
#include <vector>

namespace {

const wchar_t environmentKey[] = L"Environment";
const wchar_t pathValue[] = L"Path";

struct UserPath {
    bool exists = false;
    DWORD type = REG_EXPAND_SZ;
    std::wstring text;
};

bool readUserPath(HKEY key, UserPath& path) {
    DWORD type = 0;
    DWORD bytes = 0;
    LSTATUS status = RegQueryValueExW(key, pathValue, nullptr, &type, nullptr, &bytes);
    if (status == ERROR_FILE_NOT_FOUND) {
        return true;
    }
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return false;
    }
    std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 1, L'\0');
    status = RegQueryValueExW(key, pathValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                              &bytes);
    if (status != ERROR_SUCCESS) {
        return false;
    }
    // The stored terminating zero, if any, is not part of the text.
    std::size_t length = bytes / sizeof(wchar_t);
    while (length > 0 && data[length - 1] == L'\0') {
        --length;
    }
    path.exists = true;
    path.type = type;
    path.text.assign(data.data(), length);
    return true;
}

bool writeUserPath(HKEY key, const UserPath& path) {
    if (path.text.empty()) {
        return RegDeleteValueW(key, pathValue) == ERROR_SUCCESS;
    }
    const DWORD bytes = static_cast<DWORD>((path.text.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key, pathValue, 0, path.type,
                          reinterpret_cast<const BYTE*>(path.text.c_str()), bytes) == ERROR_SUCCESS;
}

bool sameFolder(const std::wstring& entry, const std::wstring& folder) {
    return CompareStringOrdinal(entry.c_str(), static_cast<int>(entry.size()), folder.c_str(),
                                static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

// The positions of the entries, each as [start, end) in the text.
std::vector<std::pair<std::size_t, std::size_t>> entriesOf(const std::wstring& text) {
    std::vector<std::pair<std::size_t, std::size_t>> entries;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(L';', start);
        entries.emplace_back(start, end == std::wstring::npos ? text.size() : end);
        if (end == std::wstring::npos) {
            return entries;
        }
        start = end + 1;
    }
}

bool holdsFolder(const std::wstring& text, const std::wstring& folder) {
    for (const auto& [start, end] : entriesOf(text)) {
        if (sameFolder(text.substr(start, end - start), folder)) {
            return true;
        }
    }
    return false;
}

void addFolder(UserPath& path, const std::wstring& folder) {
    if (path.exists && holdsFolder(path.text, folder)) {
        return;
    }
    path.text += path.text.empty() ? folder : L";" + folder;
}

void removeFolder(UserPath& path, const std::wstring& folder) {
    const auto entries = entriesOf(path.text);
    // From the last entry back, so that the positions of those before stay valid.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        const auto [start, end] = *entry;
        if (!sameFolder(path.text.substr(start, end - start), folder)) {
            continue;
        }
        if (start > 0) {
            path.text.erase(start - 1, end - start + 1);
        } else {
            path.text.erase(start, end < path.text.size() ? end - start + 1 : end - start);
        }
    }
}

} // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 3 || (std::wstring(argv[1]) != L"add" && std::wstring(argv[1]) != L"remove") ||
        argv[2][0] == L'\0') {
        return 1;
    }
    const bool adding = std::wstring(argv[1]) == L"add";
    const std::wstring folder = argv[2];

    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, environmentKey, 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return 2;
    }
    UserPath path;
    bool done = readUserPath(key, path);
    if (done) {
        const std::wstring before = path.text;
        if (adding) {
            addFolder(path, folder);
        } else {
            removeFolder(path, folder);
        }
        // An unchanged value is not written: one that is not there stays absent.
        if (path.text != before) {
            done = writeUserPath(key, path);
        }
    }
    RegCloseKey(key);
    if (!done) {
        return 2;
    }
    // New command prompts started by Explorer then see the new PATH.
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                        reinterpret_cast<LPARAM>(environmentKey), SMTO_ABORTIFHUNG, 5000, &result);
    return 0;
}
