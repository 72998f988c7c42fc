#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What the notification about one run from the desktop entry says.
struct Notice {
    std::string icon;    // a standard name of the freedesktop icon theme, such as edit-copy
    std::string summary; // one short line of plain text
    std::string body;    // plain text; escaped on the way to a server that reads markup
};

// A photo that gave no line, and why.
struct UnreadPhoto {
    std::string photo;   // its path as given
    std::string message; // the error's message
};

// What became of one run over the photos that the file manager passed.
struct SelectionOutcome {
    std::size_t photoCount = 0;
    // The lines on the clipboard, in the photos' order; none when nothing was copied.
    std::vector<std::string> copiedLines;
    std::vector<UnreadPhoto> unreadPhotos;
    // What kept every line off the clipboard, such as too many photos or a clipboard that
    // cannot be reached; empty when nothing did.
    std::string runFailure;
};

// For one photo, its line, or the error that kept it off the clipboard. For several, how many
// lines of how many photos were copied, with each photo that gave none named with its reason
// before the lines, and the error icon unless every photo's line was copied.
Notice selectionNotice(const SelectionOutcome& outcome);

// `text` as a server that reads the body as markup must receive it to show it as it is: a line
// such as `<ISO 100>` would otherwise be taken for a tag and vanish.
std::string escapeMarkup(const std::string& text);

// `text` as D-Bus can carry it: valid UTF-8, with U+FFFD in place of each byte that does not
// belong to a well-formed sequence. Exif entries and file names are bytes, not always UTF-8.
std::string validUtf8(const std::string& text);
