// Sends files to a "Send to" shortcut as Explorer does: the shortcut's target is started once,
// with the shortcut's own arguments and then every file's path, quoted, in the order given. The
// target and arguments are read from the .lnk file through the shell's IShellLink. Waits for the
// process and reports "status: N" on standard output, or "not started: ERROR".
// Usage: send_to_shortcut SHORTCUT FILE...
#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The target and arguments of the shortcut, or false when it cannot be read.
bool readShortcut(const wchar_t* shortcut, std::wstring& target, std::wstring& arguments) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link)))) {
        return false;
    }
    IPersistFile* file = nullptr;
    bool read = false;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        std::vector<wchar_t> text(32768, L'\0');
        if (SUCCEEDED(file->Load(shortcut, STGM_READ)) &&
            SUCCEEDED(link->GetPath(text.data(), static_cast<int>(text.size()), nullptr, 0))) {
            target = text.data();
            text[0] = L'\0';
            read = SUCCEEDED(link->GetArguments(text.data(), static_cast<int>(text.size())));
            arguments = text.data();
        }
        file->Release();
    }
    link->Release();
    return read;
}

} // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: send_to_shortcut SHORTCUT FILE...\n");
        return 2;
    }
    _setmode(_fileno(stdout), _O_BINARY);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::wstring target;
    std::wstring arguments;
    if (!readShortcut(argv[1], target, arguments)) {
        std::printf("not started: the shortcut cannot be read\n");
        return 0;
    }
    std::wstring commandLine = L"\"" + target + L"\"";
    if (!arguments.empty()) {
        commandLine += L" " + arguments;
    }
    for (int i = 2; i < argc; ++i) {
        commandLine += std::wstring(L" \"") + argv[i] + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(target.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        std::printf("not started: %lu\n", GetLastError());
        return 0;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    std::printf("status: %lu\n", status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}
