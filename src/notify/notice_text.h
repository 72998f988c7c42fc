#pragma once

#include "notify_settings.h"
#include "read_problem.h"

#include <cstddef>
#include <string>
#include <vector>

// What the notification about one run from the desktop entry says. Its summary is the line that
// every server shows whole or nearly so: GNOME Shell's banner shows one line of the summary and
// one of the body, its lines joined, and cuts both. So the summary says what happened and to
// what: the photo's name, or the count of photos, with the reason of a failure before it; the
// body holds the lines and what the user can do. Its words are in the user's language
// (translation_platform.h); the lines, the file names and the error lines' messages stay as
// they are.
struct Notice {
    std::string icon;    // shotnote's own for a whole copy, the error icon otherwise
    std::string summary; // one short line of plain text
    std::string body;    // plain text; escaped on the way to a server that reads markup
};

// The name by which the notifications' servers show who speaks: the program's, beside its icon.
extern const char* const noticeApplicationName;
// shotnote's icon, of the freedesktop icon theme (hicolor); the error icon is dialog-error.
extern const char* const noticeIcon;

// A photo that gave no line, and why.
struct UnreadPhoto {
    std::string photo;      // its path as given
    std::string message;    // the error's message
    ReadFailureCause cause; // and what it means for the user
};

// What kept every line off the clipboard, before or after the photos were read.
enum class RunFailure {
    none,
    tooManyPhotos, // more than selectionLimit photos, refused whole
    settingsFile,  // the settings file was refused
    clipboard,     // no clipboard took the lines
};

// What became of one run over the photos that the file manager passed.
struct SelectionOutcome {
    // The photos' paths as given, in their order.
    std::vector<std::string> photos;
    // The lines on the clipboard, in the photos' order; none when nothing was copied.
    std::vector<std::string> copiedLines;
    std::vector<UnreadPhoto> unreadPhotos;
    RunFailure runFailure = RunFailure::none;
    // Its message, as the error line says it.
    std::string runFailureMessage;
    // Of a refused settings file, what is wrong with it.
    SettingsProblem settingsProblem;
    // Of too many photos, the most that one run reads.
    std::size_t photoLimit = 0;
};

// For one photo: its name, with its line, or with the reason that kept it off the clipboard.
// For several: how many lines of how many photos were copied, with each photo that gave none
// named with its reason before the lines. shotnote's icon where every photo's line was copied,
// the error icon otherwise.
Notice selectionNotice(const SelectionOutcome& outcome);

// `text` as a server that reads the body as markup must receive it to show it as it is: a line
// such as `<ISO 100>` would otherwise be taken for a tag and vanish.
std::string escapeMarkup(const std::string& text);
