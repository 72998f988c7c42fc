// A notification area that has hung, as an Explorer that stopped answering: a window of the
// class that Shell_NotifyIcon sends its requests to (Shell_TrayWnd), whose thread never reads a
// message, so that each request waits for it. Made after the desktop's own, it lies above that
// one and is the window that Shell_NotifyIcon finds; it prints "ready" once it has checked that,
// and then sleeps until it is ended.
#include <windows.h>

#include <cstdio>

int main() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"Shell_TrayWnd";
    const HWND window = RegisterClassW(&windowClass) == 0
                            ? nullptr
                            : CreateWindowExW(0, L"Shell_TrayWnd", L"", WS_POPUP, 0, 0, 0, 0,
                                              nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "no Shell_TrayWnd window (error %lu)\n", GetLastError());
        return 3;
    }
    if (FindWindowExW(nullptr, nullptr, L"Shell_TrayWnd", nullptr) != window) {
        std::fprintf(stderr, "another Shell_TrayWnd window is found first\n");
        return 3;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}
