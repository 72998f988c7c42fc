// Stands in for macOS's pbcopy in the tests of the macOS clipboard layer on Linux. It reads its
// standard input to the end and records what it was given in the folder that
// PBCOPY_STANDIN_FOLDER names: "arguments" and "environment" (each entry ended by a zero byte)
// and "input". Then it does what the test asks:
//   PBCOPY_STANDIN_HANG=1      starts a child, and neither ever ends;
//   PBCOPY_STANDIN_ERROR=TEXT  writes TEXT to its standard error;
//   PBCOPY_STANDIN_STATUS=N    ends with the status N, and a status other than 0 leaves the
//                              pasteboard as it was.
// Otherwise it puts the input on the pasteboard, the file "pasteboard" in that folder, whole or
// not at all, and ends with 0.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

extern char** environ;

namespace {

std::string folder;

void record(const std::string& name, const std::string& bytes) {
    const std::string path = folder + "/" + name;
    const std::string written = path + ".new";
    std::ofstream(written, std::ios::binary) << bytes;
    if (std::rename(written.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        std::exit(70);
    }
}

std::string zeroEnded(char** entries) {
    std::string bytes;
    for (; *entries != nullptr; ++entries) {
        bytes += *entries;
        bytes += '\0';
    }
    return bytes;
}

std::string setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

int main(int, char** argv) {
    folder = setting("PBCOPY_STANDIN_FOLDER");
    if (folder.empty()) {
        std::fprintf(stderr, "pbcopy stand-in: PBCOPY_STANDIN_FOLDER is not set\n");
        return 64;
    }
    const std::string input(std::istreambuf_iterator<char>(std::cin.rdbuf()), {});
    record("arguments", zeroEnded(argv));
    record("environment", zeroEnded(environ));
    record("input", input);

    if (setting("PBCOPY_STANDIN_HANG") == "1") {
        ::fork();
        for (;;) {
            ::pause();
        }
    }
    const std::string error = setting("PBCOPY_STANDIN_ERROR");
    if (!error.empty()) {
        std::fputs(error.c_str(), stderr);
    }
    const int status = std::atoi(setting("PBCOPY_STANDIN_STATUS").c_str());
    if (status == 0) {
        record("pasteboard", input);
    }
    return status;
}
