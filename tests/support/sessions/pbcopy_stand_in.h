#pragma once

// shotnote built on Linux with the macOS clipboard layer, whose pbcopy is the stand-in of
// tests/macos/pbcopy.cpp: a folder of the test's own holds what the stand-in recorded of each
// run (its arguments, environment and input) and its pasteboard.
#include "fixtures.h"
#include "process.h"

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// The entries of a stand-in's record, each ended by a zero byte (tests/macos/stand_in.h).
std::vector<std::string> zeroEndedEntries(const std::string& bytes);

class PbcopyStandIn {
public:
    // The path the layer runs in place of /usr/bin/pbcopy.
    static std::string program();
    // The program built with the layer, and the tests' copy of it with the shorter limits
    // (short_limits_copies.h).
    static std::string shotnote();
    static std::string shotnoteCopy();

    // Runs `program`, that shotnote or its copy, with `arguments` and the test's environment
    // with `changes`, which may also tell the stand-in how to behave (PBCOPY_STANDIN_STATUS,
    // _ERROR, _HANG).
    RunResult runShotnote(const std::vector<std::string>& arguments,
                          const EnvironmentChanges& changes = {},
                          const std::string& program = shotnote()) const;

    // The environment entry that leads the stand-in to this folder; every process it started
    // carries it.
    std::string folderVariable() const;

    // The pasteboard: what another program would paste, or nothing when no text was ever put
    // there.
    void seedPasteboard(const std::string& text) const;
    std::optional<std::string> pasteboard() const;

    // What the stand-in recorded of its last run, or nothing when it never ran.
    std::optional<std::vector<std::string>> arguments() const;
    std::optional<std::vector<std::string>> environment() const;
    std::optional<std::string> input() const;

private:
    std::optional<std::string> readRecord(const std::string& name) const;

    fixtures::TempDir folder_;
};

} // namespace testsupport
