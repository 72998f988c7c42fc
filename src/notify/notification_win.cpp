#include "notify_platform.h"

#include "explorer_selection.h"
#include "short_limits.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <string>

// The notification area's balloon, which Windows 10 and 11 show as a toast. The program puts an
// icon of its own into the notification area for as long as the balloon needs it, and takes it
// out again as soon as the shell reports that the balloon is gone.

namespace {

constexpr UINT iconId = 1;
constexpr UINT iconMessage = WM_APP + 1;
constexpr UINT_PTR giveUpTimer = 1;
// Whether or not the shell reports the balloon's end, the icon is taken out after this time:
// long enough for a balloon to be read, and no process is left behind in the notification area.
constexpr UINT giveUpMilliseconds = static_cast<UINT>(limitInThisBuild(balloonLimit).count());
// The icon is taken out this long before the run's deadline at the latest.
constexpr long long cleanUpMilliseconds = 1000;

struct RunGuard {
    RunDeadline deadline;
    const std::atomic<int>* status;
};

DWORD WINAPI endRunAtDeadline(void* parameter) {
    const RunGuard guard = *static_cast<const RunGuard*>(parameter);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        guard.deadline - std::chrono::steady_clock::now());
    Sleep(static_cast<DWORD>(std::max<long long>(0, left.count())));
    // The main thread is stuck in a call that waits on another program: no exit handler or
    // library clean-up may wait on it too.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(guard.status->load()));
    return 0;
}

const wchar_t windowClass[] = L"shotnote notification";

// `text` (UTF-8) as UTF-16 in a field of `N` characters with its terminating zero: a longer
// text is cut, never between the two halves of a surrogate pair. Bytes that are no UTF-8 show as
// U+FFFD.
template <std::size_t N> void copyWide(const std::string& text, wchar_t (&field)[N]) {
    const int length = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), units);
    std::size_t kept = wide.size() < N - 1 ? wide.size() : N - 1;
    if (kept < wide.size() && kept > 0 && IS_HIGH_SURROGATE(wide[kept - 1])) {
        --kept;
    }
    wide.copy(field, kept);
    field[kept] = L'\0';
}

LRESULT CALLBACK handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == iconMessage) {
        // The event is the low word of lParam, whichever notification-area version is in use.
        switch (LOWORD(lParam)) {
        case NIN_BALLOONTIMEOUT:
        case NIN_BALLOONHIDE:
        case NIN_BALLOONUSERCLICK:
            PostQuitMessage(0);
            return 0;
        default:
            return 0;
        }
    }
    if (message == WM_TIMER && wParam == giveUpTimer) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

// The balloon shows for up to 15 s; the copy normally takes milliseconds.
const std::chrono::milliseconds notifyRunLimit{20000};

// The clipboard's calls send messages to other programs and wait for them: EmptyClipboard to the
// clipboard's owner, CloseClipboard to the programs that watch it; and Shell_NotifyIcon to
// Explorer. A hung one holds the call without a limit, so a thread of its own ends the process
// at the deadline.
void guardRunDeadline(RunDeadline deadline, const std::atomic<int>& status) {
    static RunGuard guard;
    guard = {deadline, &status};
    const HANDLE thread = CreateThread(nullptr, 0, endRunAtDeadline, &guard, 0, nullptr);
    if (thread != nullptr) {
        CloseHandle(thread);
    }
}

void deliverNotification(const std::function<void()>& delivery) {
    delivery();
}

bool showNotification(const Notice& notice, RunDeadline deadline, std::string& failure) {
    // The clipboard holds this run's outcome by now; the balloon may stay for seconds.
    passSelectionTurnOn();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClassInfo{};
    windowClassInfo.lpfnWndProc = handleMessage;
    windowClassInfo.hInstance = instance;
    windowClassInfo.lpszClassName = windowClass;
    RegisterClassW(&windowClassInfo);
    // A window that is never shown, only there to receive the notification area's messages.
    const HWND window = CreateWindowExW(0, windowClass, L"shotnote", 0, 0, 0, 0, 0, nullptr,
                                        nullptr, instance, nullptr);
    if (window == nullptr) {
        failure =
            "no window for the notification area (error " + std::to_string(GetLastError()) + ")";
        return false;
    }

    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = window;
    icon.uID = iconId;
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;
    icon.uCallbackMessage = iconMessage;
    // The program's own icon (its first icon resource) stands in the notification area for who
    // speaks; the notice's freedesktop icon names stand for the balloon's two standard icons.
    const HICON programIcon = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                   GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    icon.hIcon = programIcon != nullptr ? programIcon : LoadIconA(nullptr, IDI_APPLICATION);
    icon.dwInfoFlags = notice.icon == "dialog-error" ? NIIF_ERROR : NIIF_INFO;
    copyWide(noticeApplicationName, icon.szTip);
    copyWide(notice.summary, icon.szInfoTitle);
    copyWide(notice.body, icon.szInfo);
    if (!Shell_NotifyIconW(NIM_ADD, &icon)) {
        failure = "the notification area took no icon";
        DestroyWindow(window);
        if (programIcon != nullptr) {
            DestroyIcon(programIcon);
        }
        return false;
    }

    const long long beforeDeadline = std::chrono::duration_cast<std::chrono::milliseconds>(
                                         deadline - std::chrono::steady_clock::now())
                                         .count() -
                                     cleanUpMilliseconds;
    SetTimer(window, giveUpTimer,
             static_cast<UINT>(std::clamp<long long>(beforeDeadline, 1, giveUpMilliseconds)),
             nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    KillTimer(window, giveUpTimer);
    Shell_NotifyIconW(NIM_DELETE, &icon);
    DestroyWindow(window);
    if (programIcon != nullptr) {
        DestroyIcon(programIcon);
    }
    return true;
}
