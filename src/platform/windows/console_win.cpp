// The program's output on Windows. A console shows the bytes written to it in its own code
// page, an OEM one such as 850, in which the UTF-8 of "Jośé" reads "Jo┼ø├®"; given as UTF-16
// through WriteConsoleW, it shows every letter. Pipes and files get the UTF-8 bytes, with the
// C runtime's line ends.
#include "console_platform.h"

#include <windows.h>

#include <cstdio>
#include <streambuf>
#include <string>

namespace {

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// Collects the text and writes it out at each flush. The program flushes whole messages only,
// so no UTF-8 character is split between two writes.
class StandardOutputBuffer : public std::streambuf {
public:
    ~StandardOutputBuffer() override { sync(); }

protected:
    int_type overflow(int_type character) override {
        if (!traits_type::eq_int_type(character, traits_type::eof())) {
            pending_ += traits_type::to_char_type(character);
        }
        return traits_type::not_eof(character);
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override {
        pending_.append(text, static_cast<std::size_t>(count));
        return count;
    }

    int sync() override {
        if (pending_.empty()) {
            return 0;
        }
        const bool written = writeOut(pending_);
        pending_.clear();
        return written ? 0 : -1;
    }

private:
    static bool writeOut(const std::string& text) {
        HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
        if (!isConsole(output)) {
            const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
            return std::fflush(stdout) == 0 && written;
        }
        // Bytes that are not UTF-8 show as U+FFFD.
        const int length = static_cast<int>(text.size());
        const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(units), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), units);
        DWORD written = 0;
        return WriteConsoleW(output, wide.data(), static_cast<DWORD>(units), &written, nullptr) &&
               written == static_cast<DWORD>(units);
    }

    std::string pending_;
};

} // namespace

namespace platform {

std::ostream& standardOutput() {
    static StandardOutputBuffer buffer;
    static std::ostream stream(&buffer);
    return stream;
}

void pauseBeforeOwnConsoleCloses() {
    // A console that serves this process alone was made for it and closes when it exits; one
    // started from a command prompt lists the prompt too and stays. Nobody reads a console
    // without a window (a program that runs shotnote with CREATE_NO_WINDOW) or with either
    // stream redirected (a program that captures the output).
    DWORD processes[2];
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (GetConsoleProcessList(processes, 2) != 1 || GetConsoleWindow() == nullptr ||
        !isConsole(input) || !isConsole(GetStdHandle(STD_OUTPUT_HANDLE))) {
        return;
    }
    standardOutput() << "\nPress any key to close this window." << std::flush;
    FlushConsoleInputBuffer(input);
    INPUT_RECORD record;
    DWORD read = 0;
    while (ReadConsoleInputW(input, &record, 1, &read) && read == 1) {
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
            break;
        }
    }
}

} // namespace platform
