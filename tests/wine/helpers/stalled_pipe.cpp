// Makes the named pipe \\.\pipe\<NAME>, writes "listening" on a line of its own, and then never
// writes to the pipe: a program that opens it as a file and reads waits as on a file system
// that has stopped answering. Runs until its standard input ends.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stalled_pipe NAME\n");
        return 2;
    }
    const std::wstring name = std::wstring(L"\\\\.\\pipe\\") + argv[1];
    // A client may connect without the server's ConnectNamedPipe: its open then succeeds at
    // once, and its first read waits.
    const HANDLE pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND,
                                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "CreateNamedPipe failed (error %lu)\n", GetLastError());
        return 3;
    }
    _setmode(_fileno(stdout), _O_BINARY);
    std::printf("listening\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    CloseHandle(pipe);
    return 0;
}
