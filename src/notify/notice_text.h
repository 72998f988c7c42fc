#pragma once

#include "notify_settings.h"
#include "read_problem.h"

#include <string>

// What the notification about one run from the desktop entry says.
struct Notice {
    std::string icon;    // a standard name of the freedesktop icon theme, such as edit-copy
    std::string summary; // one short line of plain text
    std::string body;    // plain text; escaped on the way to a server that reads markup
};

// The line that went to the clipboard, taken from `photo`, the first of the `photoCount`
// photos that the file manager passed.
Notice copiedNotice(const std::string& line, const std::string& photo, int photoCount);
// The error that ended the run on `photo`: nothing was copied.
Notice failedNotice(const std::string& message, const std::string& photo, int photoCount);

// What a failure means and what the user can do, in plain words, for a notification's body.
// The program's own message, the one of its error line, follows on a line of its own.
// Of a read of the photo that ended with `message`:
std::string readFailureText(const ReadFailureCause& cause, const std::string& message);
// Of a clipboard that could not take the line:
std::string clipboardFailureText(const std::string& message);
// Of a settings file that was refused, before any photo was read:
std::string settingsFailureText(const SettingsProblem& problem);

// `text` as a server that reads the body as markup must receive it to show it as it is: a line
// such as `<ISO 100>` would otherwise be taken for a tag and vanish.
std::string escapeMarkup(const std::string& text);

// `text` as D-Bus can carry it: valid UTF-8, with U+FFFD in place of each byte that does not
// belong to a well-formed sequence. Exif entries and file names are bytes, not always UTF-8.
std::string validUtf8(const std::string& text);
