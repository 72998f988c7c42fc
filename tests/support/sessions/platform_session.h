#pragma once

// One platform's session as the tests that every platform shares see it: how shotnote starts
// there, and how programs independent of it seed the clipboard and read it back. One file per
// platform implements it, as the clipboard layer has one file per platform.
#include "process.h"
#include "short_limits_copies.h"
#include "x_clipboard.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class PlatformSession {
public:
    virtual ~PlatformSession() = default;

    // Runs the platform's shotnote with `arguments` and waits until it ends: the program that
    // ships, or for a run that meets a limit the tests' copy of it (short_limits_copies.h).
    virtual RunResult runShotnote(const std::vector<std::string>& arguments,
                                  MeetsALimit limit = MeetsALimit::No) const = 0;
    // A path of this machine's file system as the program names it there.
    virtual std::string programPath(const std::string& path) const = 0;
    // Puts `text` on the clipboard through another program; returns once it reads back.
    virtual void seedClipboard(const std::string& text) const = 0;
    // The clipboard's text, in UTF-8, as another program pastes it. A platform that offers the
    // text in several formats checks that they agree, and reports a mismatch in the read.
    virtual ClipboardRead readClipboard() const = 0;
    // How the program ends a line it prints: "\n", or "\r\n" from the Windows C runtime.
    virtual std::string lineEnd() const = 0;
    // A photo that the program can open but whose first read never returns, as on a file
    // system that has stopped answering, as the program names it; made in `folder` where the
    // platform keeps it as a file there.
    virtual std::string stalledPhoto(const std::string& folder) const = 0;
};

std::unique_ptr<PlatformSession> startX11Session();
std::unique_ptr<PlatformSession> startWaylandSession();
std::unique_ptr<PlatformSession> startWindowsSession();
// The macOS clipboard layer in a Linux build, with a stand-in for pbcopy.
std::unique_ptr<PlatformSession> startMacOSLayerSession();

} // namespace testsupport
