#include "notice_text.h"

#include "translation_platform.h"

#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <utility>

// Every text of a notification is looked up in the user's language (translation_platform.h);
// the lines, the file names and the messages of the error lines stay as they are. A text with a
// value in it names the value's place, such as {count}, so that a translation may put it where
// its language needs it.

const char* const noticeApplicationName = "shotnote";
const char* const noticeIcon = "shotnote";

namespace {

using platform::translate;
using platform::translatePlural;

constexpr const char* errorIcon = "dialog-error";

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

// What the summary names: the photo, or how many there are.
std::string subject(const SelectionOutcome& outcome) {
    const std::size_t count = outcome.photos.size();
    if (count == 1) {
        return fileName(outcome.photos.front());
    }
    // TRANSLATORS: the photos of a run, two or more, named in a notification's summary after
    // "Copied: " and the like.
    return filledIn(translatePlural("{count} photo", "{count} photos", count),
                    {{"count", std::to_string(count)}});
}

// A summary of `words`, a few words on what happened, and of what it happened to.
std::string summaryOf(const std::string& words, const std::string& named) {
    // TRANSLATORS: a notification's summary: {reason} is what went wrong, in a few words such
    // as "No Exif data", and {subject} the photo's file name or "2 photos" and the like.
    return filledIn(translate("{reason}: {subject}"), {{"reason", words}, {"subject", named}});
}

// A read that failed, in a few words for the summary, and what the user can do, for the body,
// before the program's own message.
struct FailureWords {
    std::string reason;
    std::string advice;
};

// What a photo lacks when the entry of a pattern letter is missing, by the letter: each
// language inflects the entry's name its own way.
struct MissingEntryWords {
    char letter;
    const char* reason;
};

constexpr MissingEntryWords missingEntryWords[] = {
    {'M', translatable("No camera model")},  {'I', translatable("No ISO speed")},
    {'E', translatable("No exposure time")}, {'L', translatable("No focal length")},
    {'F', translatable("No f-number")},
};

// An entry of a letter beyond these is named by the item table's words for it, in English.
FailureWords missingEntryFailure(const ReadFailureCause& cause) {
    // TRANSLATORS: {name} is what the entry holds, in English words, such as "ISO speed".
    std::string reason = filledIn(translate("No {name}"), {{"name", cause.name}});
    for (const MissingEntryWords& entry : missingEntryWords) {
        if (entry.letter == cause.letter) {
            reason = translate(entry.reason);
        }
    }
    // TRANSLATORS: {letter} is the pattern letter (M, I, E, L or F), -pat the option of the
    // pattern and {key} the Exif entry's key, such as Exif.Photo.ISOSpeedRatings.
    const char* const advice = translate("Leave {letter} out of the pattern (-pat) to copy the "
                                         "rest: the photo has no {key}.");
    return {reason,
            filledIn(advice, {{"letter", std::string(1, cause.letter)}, {"key", cause.key}})};
}

FailureWords readFailureWords(const ReadFailureCause& cause) {
    switch (cause.problem) {
    case ReadProblem::missingEntry:
        return missingEntryFailure(cause);
    case ReadProblem::noExifData:
        return {translate("No Exif data"),
                translate("Exported and web copies often lose it: choose the camera's original "
                          "file.")};
    case ReadProblem::movie:
        return {translate("A movie, not a photo"),
                translate("shotnote reads photos, and this file is a movie or carries one.")};
    case ReadProblem::notAPhoto:
        return {translate("Not a photo"), translate("shotnote cannot read this type of file.")};
    case ReadProblem::other:
        break;
    }
    return {translate("Not copied"), ""};
}

FailureWords runFailureWords(const SelectionOutcome& outcome) {
    switch (outcome.runFailure) {
    case RunFailure::tooManyPhotos: {
        const char* const advice =
            // TRANSLATORS: {limit} is the most photos that one run reads, 100.
            translatePlural("Choose at most {limit} photo at a time.",
                            "Choose at most {limit} photos at a time.", outcome.photoLimit);
        return {translate("Too many photos"),
                filledIn(advice, {{"limit", std::to_string(outcome.photoLimit)}})};
    }
    case RunFailure::settingsFile: {
        if (outcome.settingsProblem.line == 0) {
            return {translate("Settings file not used"),
                    translate("Make the settings file a text file of options, or remove it.")};
        }
        const char* const advice =
            // TRANSLATORS: {line} is the number of the line, 1 for the first.
            translate("Correct line {line} of the settings file, or remove it.");
        return {translate("Settings file not used"),
                filledIn(advice, {{"line", std::to_string(outcome.settingsProblem.line)}})};
    }
    case RunFailure::clipboard:
        return {translate("No clipboard"),
                translate("shotnote needs the display of a desktop session.")};
    case RunFailure::none:
        break;
    }
    return {};
}

// The advice, then the message, each on a line of its own.
std::string explained(const FailureWords& words, const std::string& message) {
    return words.advice.empty() ? message : words.advice + "\n" + message;
}

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += (i == 0 ? "" : "\n") + lines[i];
    }
    return text;
}

} // namespace

Notice selectionNotice(const SelectionOutcome& outcome) {
    const std::size_t photoCount = outcome.photos.size();
    const std::size_t copiedCount = outcome.copiedLines.size();
    const std::string named = subject(outcome);
    if (outcome.runFailure != RunFailure::none) {
        const FailureWords words = runFailureWords(outcome);
        // What went wrong comes first, where a notification cut short still shows it.
        std::vector<std::string> bodyLines{explained(words, outcome.runFailureMessage)};
        if (photoCount > 1) {
            for (const UnreadPhoto& unread : outcome.unreadPhotos) {
                bodyLines.push_back(fileName(unread.photo) + ": " + reasonFor(unread));
            }
        }
        return {errorIcon, summaryOf(words.reason, named), joinedLines(bodyLines)};
    }
    // TRANSLATORS: a notification's summary: {subject} is the photo's file name or "2 photos"
    // and the like, whose lines are on the clipboard.
    const char* const copied = translatable("Copied: {subject}");
    if (photoCount == 1) {
        if (copiedCount == 1) {
            return {noticeIcon, filledIn(translate(copied), {{"subject", named}}),
                    outcome.copiedLines.front()};
        }
        const UnreadPhoto& unread = outcome.unreadPhotos.front();
        const FailureWords words = readFailureWords(unread.cause);
        return {errorIcon, summaryOf(words.reason, named), explained(words, unread.message)};
    }

    std::vector<std::string> bodyLines;
    for (const UnreadPhoto& unread : outcome.unreadPhotos) {
        bodyLines.push_back(fileName(unread.photo) + ": " + reasonFor(unread));
    }
    bodyLines.insert(bodyLines.end(), outcome.copiedLines.begin(), outcome.copiedLines.end());
    if (copiedCount == 0) {
        // TRANSLATORS: a notification's summary: {subject} is "2 photos" and the like, of
        // which none gave a line.
        return {errorIcon, filledIn(translate("Nothing copied: {subject}"), {{"subject", named}}),
                joinedLines(bodyLines)};
    }
    if (copiedCount == photoCount) {
        return {noticeIcon, filledIn(translate(copied), {{"subject", named}}),
                joinedLines(bodyLines)};
    }
    // TRANSLATORS: a notification's summary: the lines of {copied} photos of {count} are on the
    // clipboard (two or more photos, some not copied). The form follows {copied}, as a language
    // whose word for photos follows the first number needs it ("1 photo of 3"); in English the
    // word follows {count} and is always "photos".
    const char* const partial = translatePlural("Copied: {copied} of {count} photos",
                                                "Copied: {copied} of {count} photos", copiedCount);
    // A partial copy carries the error icon, so that it never looks like a whole one.
    return {errorIcon,
            filledIn(partial, {{"copied", std::to_string(copiedCount)},
                               {"count", std::to_string(photoCount)}}),
            joinedLines(bodyLines)};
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
