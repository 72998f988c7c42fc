/*
 * Reads the record files in a private folder back as runs of osascript. The folder's path goes out
 * as an environment entry, and each query reads the files afresh, so nothing is cached.
 */
#include "osascript_stand_in.h"

#include "pbcopy_stand_in.h"

#include <filesystem>

namespace testsupport {

std::string OsascriptStandIn::program() {
    return OSASCRIPT_STANDIN_BINARY;
}

std::string OsascriptStandIn::folderVariable() const {
    return "OSASCRIPT_STANDIN_FOLDER=" + folder_.root();
}

std::vector<OsascriptCall> OsascriptStandIn::calls() const {
    std::vector<OsascriptCall> calls;
    // The first number without a file ends the list.
    for (int number = 1;; ++number) {
        const std::string path = folder_.path("call-" + std::to_string(number));
        if (!std::filesystem::exists(path)) {
            return calls;
        }
        const std::vector<std::string> argv = zeroEndedEntries(fixtures::readFileBytes(path));
        OsascriptCall call;
        std::size_t next = 0;
        if (next < argv.size()) {
            call.program = argv[next++];
        }
        // Options are taken in pairs: for osascript -e A -e B T, next goes 1, 3, 5 and T is the
        // first argument. A last -e with no line after it counts as another option, which leaves
        // the arguments empty.
        for (; next < argv.size() && !argv[next].empty() && argv[next][0] == '-'; next += 2) {
            if (argv[next] != "-e" || next + 1 == argv.size()) {
                call.otherOption = argv[next];
                break;
            }
            call.scriptLines.push_back(argv[next + 1]);
        }
        if (call.otherOption.empty()) {
            call.arguments.assign(argv.begin() + static_cast<std::ptrdiff_t>(next), argv.end());
        }
        calls.push_back(call);
    }
}

std::optional<std::vector<std::string>> OsascriptStandIn::environment() const {
    const std::string path = folder_.path("environment");
    if (!std::filesystem::exists(path)) {
        return std::nullopt;
    }
    return zeroEndedEntries(fixtures::readFileBytes(path));
}

} // namespace testsupport
