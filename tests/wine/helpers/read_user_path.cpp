// Reports the user's PATH as stored (HKEY_CURRENT_USER\Environment, value Path), on standard
// output: "type: REG_SZ" or "type: REG_EXPAND_SZ", "bytes: N" (the stored size), then
// "text: " and the text in UTF-8, converted from UTF-16 without loss, with any stored zero
// characters written as \0. "absent" when there is no such value.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

int main() {
    _setmode(_fileno(stdout), _O_BINARY);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Environment", 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS) {
        std::printf("absent\n");
        return 0;
    }
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(key, L"Path", nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) {
        std::printf("absent\n");
        return 0;
    }
    std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 1, L'\0');
    RegQueryValueExW(key, L"Path", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &bytes);
    RegCloseKey(key);
    std::printf("type: %s\nbytes: %lu\ntext: ",
                type == REG_EXPAND_SZ ? "REG_EXPAND_SZ"
                : type == REG_SZ      ? "REG_SZ"
                                      : "other",
                bytes);
    const std::size_t units = bytes / sizeof(wchar_t);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= units; ++i) {
        if (i < units && data[i] != L'\0') {
            continue;
        }
        const int length = static_cast<int>(i - start);
        const int size = WideCharToMultiByte(CP_UTF8, 0, data.data() + start, length, nullptr, 0,
                                             nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, data.data() + start, length, utf8.data(), size, nullptr,
                            nullptr);
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
        if (i < units) {
            std::printf("\\0");
        }
        start = i + 1;
    }
    std::printf("\n");
    return 0;
}
