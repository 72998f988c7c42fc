#pragma once

#include "notify_settings.h"
#include "read_problem.h"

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
    std::string photo;      // its path as given
    std::string message;    // the error's message
    ReadFailureCause cause; // and what it means for the user
};

// What became of one run over the photos that the file manager passed.
struct SelectionOutcome {
    std::size_t photoCount = 0;
    // The lines on the clipboard, in the photos' order; none when nothing was copied.
    std::vector<std::string> copiedLines;
    std::vector<UnreadPhoto> unreadPhotos;
    // What kept every line off the clipboard, such as too many photos, a refused settings file
    // or a clipboard that cannot be reached, as the error line says it; empty when nothing did.
    std::string runFailure;
    // The same in plain words with what the user can do, where there is more to say.
    std::string runFailureText;
};

// For one photo, its line, or the error that kept it off the clipboard. For several, how many
// lines of how many photos were copied, with each photo that gave none named with its reason
// before the lines, and the error icon unless every photo's line was copied.
Notice selectionNotice(const SelectionOutcome& outcome);

// What a failure means and what the user can do, in plain words, for a notification's body.
// The program's own message, the one of its error line, follows on a line of its own.
// Of a read of the photo that ended with `message`:
std::string readFailureText(const ReadFailureCause& cause, const std::string& message);
// Of a clipboard that could not take the line:
std::string clipboardFailureText(const std::string& message);
// Of a settings file that was refused, before any photo was read:
std::string settingsFailureText(const SettingsProblem& problem);
// Of more photos than a run reads, at most `limit`:
std::string tooManyPhotosText(std::size_t limit, const std::string& message);

// `text` as a server that reads the body as markup must receive it to show it as it is: a line
// such as `<ISO 100>` would otherwise be taken for a tag and vanish.
std::string escapeMarkup(const std::string& text);
