// Starts a setup program, waits until its first page is shown whole, and writes what the page
// says: the window's caption, then the first line of the text of each control that has one, one
// a line, in UTF-8. Then ends the setup program by its own handle, before anything is installed.
//
// Usage: setup_pages SETUP
#include "utf8_text.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Search {
    DWORD process;
    HWND window;
};

BOOL CALLBACK findShownWindow(HWND window, LPARAM parameter) {
    auto& search = *reinterpret_cast<Search*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.process && IsWindowVisible(window) &&
        GetWindow(window, GW_OWNER) == nullptr) {
        search.window = window;
        return FALSE;
    }
    return TRUE;
}

std::string firstLine(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    text = text.substr(0, text.find_first_of(L"\r\n"));
    return utf8Text(text.c_str());
}

BOOL CALLBACK collectText(HWND control, LPARAM parameter) {
    if (IsWindowVisible(control)) {
        const std::string text = firstLine(control);
        if (!text.empty()) {
            reinterpret_cast<std::vector<std::string>*>(parameter)->push_back(text);
        }
    }
    return TRUE;
}

std::vector<std::string> pageTexts(HWND window) {
    std::vector<std::string> texts{firstLine(window)};
    EnumChildWindows(window, collectText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

} // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: setup_pages SETUP\n");
        return 2;
    }
    _setmode(_fileno(stdout), _O_BINARY);
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION setup{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &setup)) {
        std::fprintf(stderr, "setup_pages: cannot start the setup program (error %lu)\n",
                     GetLastError());
        return 1;
    }
    // The page is whole once its texts stay the same over half a second.
    std::vector<std::string> texts;
    std::vector<std::string> before;
    for (int tenths = 0; tenths < 600; ++tenths) {
        Search search{setup.dwProcessId, nullptr};
        EnumWindows(findShownWindow, reinterpret_cast<LPARAM>(&search));
        if (search.window != nullptr) {
            texts = pageTexts(search.window);
            if (texts.size() > 3 && texts == before) {
                break;
            }
            before = texts;
            Sleep(400);
        }
        Sleep(100);
    }
    TerminateProcess(setup.hProcess, 0);
    WaitForSingleObject(setup.hProcess, 10000);
    CloseHandle(setup.hThread);
    CloseHandle(setup.hProcess);
    for (const std::string& text : texts) {
        std::printf("%s\n", text.c_str());
    }
    return texts.size() > 3 ? 0 : 1;
}
