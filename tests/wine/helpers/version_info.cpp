// Writes the strings of a program file's version resource, as its Properties dialog shows
// them, one "Name: value" line each in UTF-8: ProductName, FileDescription, ProductVersion,
// FileVersion. Exits with 3 when the file has no version resource.
#include "utf8_text.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

int wmain(int argc, wchar_t* argv[]) {
    // Line ends as they are: no CR added on the way out.
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc != 2) {
        std::fprintf(stderr, "usage: version_info PROGRAM\n");
        return 2;
    }
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(argv[1], &handle);
    std::vector<char> data(size);
    if (size == 0 || !GetFileVersionInfoW(argv[1], 0, size, data.data())) {
        std::fprintf(stderr, "no version resource (error %lu)\n", GetLastError());
        return 3;
    }
    // The first language and code page that the resource lists.
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof *translation) {
        std::fprintf(stderr, "the version resource names no language\n");
        return 3;
    }
    for (const wchar_t* name :
         {L"ProductName", L"FileDescription", L"ProductVersion", L"FileVersion"}) {
        wchar_t path[64];
        swprintf(path, 64, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language,
                 translation->codePage, name);
        wchar_t* value = nullptr;
        if (VerQueryValueW(data.data(), path, reinterpret_cast<void**>(&value), &length)) {
            std::printf("%s: %s\n", utf8Text(name).c_str(), utf8Text(value).c_str());
        }
    }
    return 0;
}
