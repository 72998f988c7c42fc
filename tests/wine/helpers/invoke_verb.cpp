// Invokes a verb on each of the files given, one right after the other, without waiting between
// them, as Explorer does for a selection when the verb has a command line: through
// ShellExecuteEx, which reads the verb's command line from the registry and starts it once per
// file, with the file's path in place of %1. The verb is read from the key of the file's type
// where the setup program registers it for the user,
// HKEY_CURRENT_USER\Software\Classes\SystemFileAssociations\.<type>, handed to the shell as the
// class key: Explorer reads that key among the type's own, while Wine's shell neither looks into
// SystemFileAssociations nor merges the user's classes into HKEY_CLASSES_ROOT. Then waits for every
// process started and reports, on standard output, one line "status: N" per file in the order
// given, or "not started: ERROR" for a file whose verb did not start.
//
// Usage: invoke_verb VERB FILE...
#include <windows.h>

#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

int wmain(int argc, wchar_t* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: invoke_verb VERB FILE...\n");
        return 2;
    }
    _setmode(_fileno(stdout), _O_BINARY);
    std::vector<HANDLE> processes;
    std::vector<DWORD> failures;
    for (int i = 2; i < argc; ++i) {
        const wchar_t* extension = std::wcsrchr(argv[i], L'.');
        const std::wstring typeKey = std::wstring(L"Software\\Classes\\SystemFileAssociations\\") +
                                     (extension != nullptr ? extension : L"");
        HKEY typeClass = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, typeKey.c_str(), 0, KEY_READ, &typeClass) !=
            ERROR_SUCCESS) {
            processes.push_back(nullptr);
            failures.push_back(ERROR_NO_ASSOCIATION);
            continue;
        }
        SHELLEXECUTEINFOW execute{};
        execute.cbSize = sizeof execute;
        // No error dialogue, and the process's handle to wait on.
        execute.fMask =
            SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC | SEE_MASK_CLASSKEY;
        execute.hkeyClass = typeClass;
        execute.lpVerb = argv[1];
        execute.lpFile = argv[i];
        execute.nShow = SW_SHOWNORMAL;
        const bool started = ShellExecuteExW(&execute) && execute.hProcess != nullptr;
        RegCloseKey(typeClass);
        processes.push_back(started ? execute.hProcess : nullptr);
        failures.push_back(started ? 0 : GetLastError());
    }
    for (std::size_t i = 0; i < processes.size(); ++i) {
        if (processes[i] == nullptr) {
            std::printf("not started: %lu\n", failures[i]);
            continue;
        }
        WaitForSingleObject(processes[i], INFINITE);
        DWORD status = 0;
        GetExitCodeProcess(processes[i], &status);
        std::printf("status: %lu\n", status);
        CloseHandle(processes[i]);
    }
    return 0;
}
