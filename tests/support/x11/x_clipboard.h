#pragma once

#include "process.h"

#include <xcb/xcb.h>

#include <ostream>
#include <string>

// The CLIPBOARD selection as a separate client sees it: reads and writes go through xclip, a
// program independent of the one under test, so a passing read proves that any X client
// could paste the text.
namespace testsupport {

struct ClipboardRead {
    int status = -1; // xclip's exit status; 0 when the owner converted the selection
    std::string text;

    bool operator==(const ClipboardRead& other) const {
        return status == other.status && text == other.text;
    }
};
std::ostream& operator<<(std::ostream& stream, const ClipboardRead& read);

// The clipboard as text, asked for the way xclip does it by default.
ClipboardRead readClipboard(const std::string& display);
// The same, read by a client with these changes to the environment, which name its display
// (DISPLAY) and what else the server asks of a client (XAUTHORITY).
ClipboardRead readClipboardAs(const EnvironmentChanges& client);

// The clipboard converted to `target` ("TARGETS" gives the offered target names, one a line).
ClipboardRead readClipboardTarget(const std::string& display, const std::string& target);

// Puts `text` on the clipboard and returns once a reader gets it back. xclip stays behind as
// the owner until another client takes the selection or the X server goes away.
void seedClipboard(const std::string& display, const std::string& text);
// The same, by a client with these changes to the environment, as readClipboardAs.
void seedClipboardAs(const EnvironmentChanges& client, const std::string& text);

// The window owning the selection named `selection`, or XCB_WINDOW_NONE.
xcb_window_t selectionOwner(const std::string& display, const std::string& selection = "CLIPBOARD");

} // namespace testsupport
