// The deadline on Windows: a thread of its own waits for the budget and then ends the process
// with TerminateProcess, which stops the stuck thread where it stands. Exit handlers and DLL
// clean-up are not run: they could wait on a lock that the stuck thread holds.
#include "deadline_platform.h"

#include "console_platform.h"

#include <windows.h>

#include <cstdio>
#include <ostream>

namespace {

// Held while a diagnostic line is written, and taken for good by the deadline before its last
// line: a half-written warning is finished first.
CRITICAL_SECTION& outputLock() {
    static CRITICAL_SECTION lock;
    static const bool initialized = (InitializeCriticalSection(&lock), true);
    static_cast<void>(initialized);
    return lock;
}
// How long the deadline waits for a warning that is being written, such as one stuck on a full
// pipe, before it writes its line all the same.
constexpr DWORD outputWaitMilliseconds = 1000;

struct Deadline {
    HANDLE disarmed = nullptr; // an event, set when the step is done in time
    HANDLE thread = nullptr;
    DWORD budgetMilliseconds = 0;
    std::string lastLine;
    int status = 0;
};
Deadline deadline;

void takeOutputLock() {
    for (DWORD waited = 0; waited < outputWaitMilliseconds; waited += 10) {
        if (TryEnterCriticalSection(&outputLock())) {
            return;
        }
        Sleep(10);
    }
}

DWORD WINAPI waitForDeadline(void*) {
    if (WaitForSingleObject(deadline.disarmed, deadline.budgetMilliseconds) == WAIT_OBJECT_0) {
        return 0;
    }
    takeOutputLock();
    platform::standardOutput() << deadline.lastLine << std::flush;
    platform::pauseBeforeOwnConsoleCloses();
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(deadline.status));
    return 0;
}

} // namespace

namespace platform {

void armProcessDeadline(std::chrono::seconds budget, const LastLine& lastLine, int status) {
    deadline.lastLine.clear();
    for (const std::string_view piece : lastLine) {
        deadline.lastLine += piece;
    }
    deadline.status = status;
    deadline.budgetMilliseconds =
        static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(budget).count());
    deadline.disarmed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    deadline.thread = deadline.disarmed != nullptr
                          ? CreateThread(nullptr, 0, waitForDeadline, nullptr, 0, nullptr)
                          : nullptr;
}

void disarmProcessDeadline() {
    if (deadline.thread != nullptr) {
        SetEvent(deadline.disarmed);
        // Once the thread has ended, it can end the process no more.
        WaitForSingleObject(deadline.thread, INFINITE);
        CloseHandle(deadline.thread);
        deadline.thread = nullptr;
    }
    if (deadline.disarmed != nullptr) {
        CloseHandle(deadline.disarmed);
        deadline.disarmed = nullptr;
    }
}

void writeDiagnostic(const std::string& text) {
    EnterCriticalSection(&outputLock());
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    LeaveCriticalSection(&outputLock());
}

} // namespace platform
