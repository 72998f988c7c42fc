#pragma once

#include "process.h"
#include "x_clipboard.h"

#include <string>

// The Wayland clipboard as a separate client sees it: reads and writes go through wl-paste
// and wl-copy of wl-clipboard, programs independent of the one under test. `environment`
// names the compositor (see SwayServer::clientEnvironment).
namespace testsupport {

// The clipboard as text; `status` is wl-paste's exit status (0 when a text was pasted).
ClipboardRead readWaylandClipboard(const EnvironmentChanges& environment);

// The MIME types the clipboard's owner offers, one a line.
ClipboardRead waylandClipboardTypes(const EnvironmentChanges& environment);

// Puts `text` on the clipboard and returns once a reader gets it back. wl-copy stays behind as
// the owner until another client takes the clipboard or the compositor goes away.
void seedWaylandClipboard(const EnvironmentChanges& environment, const std::string& text);

} // namespace testsupport
