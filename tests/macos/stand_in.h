#pragma once

// What the stand-ins for macOS's programs in the tests of the macOS layers on Linux share: the
// folder where each records what it was given, and what a test asks of it. A stand-in named
// NAME reads the environment entries NAME_STANDIN_FOLDER (the folder, which must be set) and
//   NAME_STANDIN_HANG=1      starts a child, and neither ever ends;
//   NAME_STANDIN_ERROR=TEXT  writes TEXT to its standard error;
//   NAME_STANDIN_STATUS=N    ends with the status N.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace standin {

inline std::string setting(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? value : "";
}

// Each entry of a null-terminated array (argv, environ), each ended by a zero byte.
inline std::string zeroEnded(char** entries) {
    std::string bytes;
    for (; *entries != nullptr; ++entries) {
        bytes += *entries;
        bytes += '\0';
    }
    return bytes;
}

class StandIn {
public:
    // Ends the process with status 64 when the test named no folder.
    explicit StandIn(const std::string& name) : prefix_(name + "_STANDIN_") {
        folder_ = setting(prefix_ + "FOLDER");
        if (folder_.empty()) {
            std::fprintf(stderr, "%s stand-in: %sFOLDER is not set\n", name.c_str(),
                         prefix_.c_str());
            std::exit(64);
        }
    }

    // Writes the record `name` whole, in place of any earlier one.
    void record(const std::string& name, const std::string& bytes) const {
        const std::string path = folder_ + "/" + name;
        const std::string written = path + ".new";
        std::ofstream(written, std::ios::binary) << bytes;
        if (std::rename(written.c_str(), path.c_str()) != 0) {
            std::perror(path.c_str());
            std::exit(70);
        }
    }

    // Hangs, or writes the error, as the test asks; returns the status to end with.
    int behaveAsAsked() const {
        if (setting(prefix_ + "HANG") == "1") {
            ::fork();
            for (;;) {
                ::pause();
            }
        }
        const std::string error = setting(prefix_ + "ERROR");
        if (!error.empty()) {
            std::fputs(error.c_str(), stderr);
        }
        return std::atoi(setting(prefix_ + "STATUS").c_str());
    }

    const std::string& folder() const { return folder_; }

private:
    std::string prefix_;
    std::string folder_;
};

} // namespace standin
