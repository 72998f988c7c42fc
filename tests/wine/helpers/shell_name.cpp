// The name that Explorer shows for an entry that the setup program registered, in the interface
// language of this process: a verb's MUIVerb, or the name of a file in its folder's desktop.ini
// ([LocalizedFileNames]). Each is an indirect string, "@<program>,-<number>", which Explorer
// resolves with SHLoadIndirectString to the program's string of that number in the user's
// language. Writes "registered: " and the value as registered, then "shown: " and the name
// resolved, in UTF-8, one a line.
//
// Usage: shell_name verb KEY     (KEY below HKEY_CURRENT_USER)
//        shell_name file FOLDER FILE
#include "utf8_text.h"

#include <windows.h>

#include <shlwapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::wstring registeredVerbName(const wchar_t* key) {
    wchar_t value[1024] = L"";
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, key, L"MUIVerb", RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS) {
        return L"";
    }
    return value;
}

std::wstring registeredFileName(const wchar_t* folder, const wchar_t* file) {
    const std::wstring ini = std::wstring(folder) + L"\\desktop.ini";
    wchar_t value[1024] = L"";
    GetPrivateProfileStringW(L"LocalizedFileNames", file, L"", value, 1024, ini.c_str());
    return value;
}

} // namespace

int wmain(int argc, wchar_t* argv[]) {
    const bool verb = argc == 3 && std::wcscmp(argv[1], L"verb") == 0;
    const bool file = argc == 4 && std::wcscmp(argv[1], L"file") == 0;
    if (!verb && !file) {
        std::fprintf(stderr, "usage: shell_name verb KEY | shell_name file FOLDER FILE\n");
        return 2;
    }
    _setmode(_fileno(stdout), _O_BINARY);
    const std::wstring registered =
        verb ? registeredVerbName(argv[2]) : registeredFileName(argv[2], argv[3]);
    wchar_t shown[1024] = L"";
    const HRESULT result = registered.empty()
                               ? E_FAIL
                               : SHLoadIndirectString(registered.c_str(), shown, 1024, nullptr);
    std::printf("registered: %s\n", utf8Text(registered.c_str()).c_str());
    if (FAILED(result)) {
        std::printf("shown: (not resolved, 0x%08lx)\n", static_cast<unsigned long>(result));
        return 1;
    }
    std::printf("shown: %s\n", utf8Text(shown).c_str());
    return 0;
}
