#pragma once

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

// `text` as a server that reads the body as markup must receive it to show it as it is: a line
// such as `<ISO 100>` would otherwise be taken for a tag and vanish.
std::string escapeMarkup(const std::string& text);

// `text` as D-Bus can carry it: valid UTF-8, with U+FFFD in place of each byte that does not
// belong to a well-formed sequence. Exif entries and file names are bytes, not always UTF-8.
std::string validUtf8(const std::string& text);
