#include "notice_text.h"

#include "translation_platform.h"

#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <utility>

// Every text of a notification is looked up in the user's language (translation_platform.h);
// the lines, the file names and the messages of the error lines stay as they are. A text
// with a value in it names the value's place, such as {count}, so that a translation may put
// it where its language needs it.

namespace {

using platform::translate;
using platform::translatePlural;

// Marks a text that is translated where it is used, for xgettext (po/POTFILES).
constexpr const char* translatable(const char* message) {
    return message;
}

// `text` with each place "{name}" of `values` filled in.
std::string filledIn(std::string text,
                     std::initializer_list<std::pair<std::string_view, std::string>> values) {
    for (const auto& [name, value] : values) {
        const std::string place = "{" + std::string(name) + "}";
        for (std::size_t at = text.find(place); at != std::string::npos;
             at = text.find(place, at + value.size())) {
            text.replace(at, place.size(), value);
        }
    }
    return text;
}

// What a photo lacks when the entry of a pattern letter is missing, and what the user can do,
// by the letter; a whole sentence each, as each language inflects the entry's name its own way.
struct MissingEntryText {
    char letter;
    const char* text;
};

constexpr MissingEntryText missingEntryTexts[] = {
    // TRANSLATORS: {letter} is the pattern letter (M, I, E, L or F), {key} the Exif entry's
    // key, such as Exif.Photo.ISOSpeedRatings, and -pat the option of the pattern, as in the
    // four texts that follow this one.
    {'M', translatable("The photo has no camera model (letter {letter}, {key}). Leave {letter} "
                       "out of the pattern (-pat) to copy the rest.")},
    {'I', translatable("The photo has no ISO speed (letter {letter}, {key}). Leave {letter} out "
                       "of the pattern (-pat) to copy the rest.")},
    {'E', translatable("The photo has no exposure time (letter {letter}, {key}). Leave {letter} "
                       "out of the pattern (-pat) to copy the rest.")},
    {'L', translatable("The photo has no focal length (letter {letter}, {key}). Leave {letter} "
                       "out of the pattern (-pat) to copy the rest.")},
    {'F', translatable("The photo has no f-number (letter {letter}, {key}). Leave {letter} out "
                       "of the pattern (-pat) to copy the rest.")},
};

// An entry of a letter beyond these is named by the item table's words for it, in English.
std::string missingEntryText(const ReadFailureCause& cause) {
    // TRANSLATORS: {name} is what the entry holds, in English words, such as "ISO speed";
    // {letter} and {key} as above.
    const char* text = translatable("The photo has no {name} (letter {letter}, {key}). Leave "
                                    "{letter} out of the pattern (-pat) to copy the rest.");
    for (const MissingEntryText& entry : missingEntryTexts) {
        if (entry.letter == cause.letter) {
            text = entry.text;
        }
    }
    return filledIn(
        translate(text),
        {{"letter", std::string(1, cause.letter)}, {"key", cause.key}, {"name", cause.name}});
}

// The photo's file name by the platform's own rule: after the last slash, and on Windows after
// the last backslash too. The path is UTF-8 on Windows (the program's code page), bytes elsewhere.
std::string fileName(const std::string& photo) {
    const std::string name = std::filesystem::u8path(photo).filename().u8string();
    return name.empty() ? photo : name;
}

// The error's message without the photo's path where it begins with it, as the library's
// messages do: the notification names the photo by its file name already.
std::string reasonFor(const UnreadPhoto& unread) {
    const std::string prefix = unread.photo + ": ";
    if (unread.message.compare(0, prefix.size(), prefix) == 0) {
        return unread.message.substr(prefix.size());
    }
    return unread.message;
}

std::string runFailureText(const SelectionOutcome& outcome) {
    return outcome.runFailureText.empty() ? outcome.runFailure : outcome.runFailureText;
}

} // namespace

Notice selectionNotice(const SelectionOutcome& outcome) {
    const std::size_t copiedCount = outcome.copiedLines.size();
    if (outcome.photoCount <= 1) {
        if (copiedCount == 1) {
            return {"edit-copy", translate("Shooting data copied"), outcome.copiedLines.front()};
        }
        if (outcome.runFailure.empty() && !outcome.unreadPhotos.empty()) {
            const UnreadPhoto& unread = outcome.unreadPhotos.front();
            return {"dialog-error", translate("Nothing copied"),
                    readFailureText(unread.cause, unread.message)};
        }
        return {"dialog-error", translate("Nothing copied"), runFailureText(outcome)};
    }

    // What went wrong comes first, where a notification cut short still shows it.
    std::vector<std::string> bodyLines;
    if (!outcome.runFailure.empty()) {
        bodyLines.push_back(runFailureText(outcome));
    }
    for (const UnreadPhoto& unread : outcome.unreadPhotos) {
        bodyLines.push_back(fileName(unread.photo) + ": " + reasonFor(unread));
    }
    bodyLines.insert(bodyLines.end(), outcome.copiedLines.begin(), outcome.copiedLines.end());
    std::string body;
    for (std::size_t i = 0; i < bodyLines.size(); ++i) {
        body += (i == 0 ? "" : "\n") + bodyLines[i];
    }
    const std::string count = std::to_string(outcome.photoCount);
    if (copiedCount == 0) {
        // TRANSLATORS: {count} photos were given, two or more, and none gave a line.
        const char* summary =
            translatePlural("Nothing copied (0 of {count} photo)",
                            "Nothing copied (0 of {count} photos)", outcome.photoCount);
        return {"dialog-error", filledIn(summary, {{"count", count}}), body};
    }
    // TRANSLATORS: the lines of {copied} photos of {count} were copied (two or more photos);
    // the form follows {copied}, as a language whose word for photos follows the first number
    // needs it ("1 photo of 3"). In English the word follows {count} and is always "photos".
    const char* summary =
        translatePlural("Shooting data copied ({copied} of {count} photos)",
                        "Shooting data copied ({copied} of {count} photos)", copiedCount);
    // A partial copy carries the error icon, so that it never looks like a whole one.
    return {copiedCount == outcome.photoCount ? "edit-copy" : "dialog-error",
            filledIn(summary, {{"copied", std::to_string(copiedCount)}, {"count", count}}), body};
}

std::string readFailureText(const ReadFailureCause& cause, const std::string& message) {
    switch (cause.problem) {
    case ReadProblem::missingEntry:
        return missingEntryText(cause) + "\n" + message;
    case ReadProblem::noExifData:
        return std::string(translate("The photo has no Exif data: exported and web copies often "
                                     "lose it. Choose the camera's original file.")) +
               "\n" + message;
    case ReadProblem::movie:
        return std::string(translate("This is a movie, or carries one: shotnote reads photos.")) +
               "\n" + message;
    case ReadProblem::notAPhoto:
        return std::string(translate("This file is not a photo that shotnote can read.")) + "\n" +
               message;
    case ReadProblem::other:
        break;
    }
    return message;
}

std::string clipboardFailureText(const std::string& message) {
    return std::string(translate("No clipboard could be reached: shotnote needs the display of a "
                                 "desktop session.")) +
           "\n" + message;
}

std::string settingsFailureText(const SettingsProblem& problem) {
    if (problem.line == 0) {
        return std::string(translate("The settings file cannot be used: make it a text file of "
                                     "options, or remove it.")) +
               "\n" + settingsProblemMessage(problem);
    }
    // TRANSLATORS: {line} is the number of the line, 1 for the first.
    return filledIn(translate("Correct line {line} of the settings file, or remove it."),
                    {{"line", std::to_string(problem.line)}}) +
           "\n" + settingsProblemMessage(problem);
}

std::string tooManyPhotosText(std::size_t limit, const std::string& message) {
    // TRANSLATORS: {limit} is the most photos that one run reads, 100.
    return filledIn(translatePlural("Choose at most {limit} photo at a time.",
                                    "Choose at most {limit} photos at a time.", limit),
                    {{"limit", std::to_string(limit)}}) +
           "\n" + message;
}

std::string escapeMarkup(const std::string& text) {
    std::string escaped;
    for (const char character : text) {
        switch (character) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += character;
        }
    }
    return escaped;
}
