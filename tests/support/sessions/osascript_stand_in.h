#pragma once

// shotnote-notify built on Linux with the macOS notification, whose osascript is the stand-in of
// tests/macos/osascript.cpp: a folder of the test's own holds what the stand-in recorded of
// each run.
#include "fixtures.h"

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// One run of osascript as a script's run handler sees it: the script, one line after each -e,
// and the arguments after the script, which the handler receives as argv.
struct OsascriptCall {
    std::string program; // argv[0]
    std::vector<std::string> scriptLines;
    std::vector<std::string> arguments;
    // An option other than -e before the arguments, which the program never gives; empty when
    // there was none.
    std::string otherOption;
};

class OsascriptStandIn {
public:
    // The path the notification runs in place of /usr/bin/osascript.
    static std::string program();

    // The environment entry that leads the stand-in to this folder.
    std::string folderVariable() const;

    // Every run so far, in order.
    std::vector<OsascriptCall> calls() const;
    // The environment of the last run, or nothing when it never ran.
    std::optional<std::vector<std::string>> environment() const;

private:
    fixtures::TempDir folder_;
};

} // namespace testsupport
