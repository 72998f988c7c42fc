#include "notice_text.h"

#include <filesystem>

const char* const noticeApplicationName = "shotnote";
const char* const noticeIcon = "shotnote";

namespace {

constexpr const char* errorIcon = "dialog-error";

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
    if (outcome.photos.size() == 1) {
        return fileName(outcome.photos.front());
    }
    return std::to_string(outcome.photos.size()) + " photos";
}

// A read that failed, in a few words for the summary, and what the user can do, for the body,
// before the program's own message.
struct FailureWords {
    std::string reason;
    std::string advice;
};

FailureWords readFailureWords(const ReadFailureCause& cause) {
    switch (cause.problem) {
    case ReadProblem::missingEntry: {
        const std::string letter(1, cause.letter);
        return {"No " + cause.name, "Leave " + letter +
                                        " out of the pattern (-pat) to copy the rest: the photo "
                                        "has no " +
                                        cause.key + "."};
    }
    case ReadProblem::noExifData:
        return {"No Exif data",
                "Exported and web copies often lose it: choose the camera's original file."};
    case ReadProblem::movie:
        return {"A movie, not a photo", "shotnote reads photos, and this file is a movie or "
                                        "carries one."};
    case ReadProblem::notAPhoto:
        return {"Not a photo", "shotnote cannot read this type of file."};
    case ReadProblem::other:
        break;
    }
    return {"Not copied", ""};
}

FailureWords runFailureWords(const SelectionOutcome& outcome) {
    switch (outcome.runFailure) {
    case RunFailure::tooManyPhotos:
        return {"Too many photos", ""};
    case RunFailure::settingsFile:
        if (outcome.settingsProblem.line == 0) {
            return {"Settings file not used",
                    "Make the settings file a text file of options, or remove it."};
        }
        return {"Settings file not used", "Correct line " +
                                              std::to_string(outcome.settingsProblem.line) +
                                              " of the settings file, or remove it."};
    case RunFailure::clipboard:
        return {"No clipboard", "shotnote needs the display of a desktop session."};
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
        return {errorIcon, words.reason + ": " + named, joinedLines(bodyLines)};
    }
    if (photoCount == 1) {
        if (copiedCount == 1) {
            return {noticeIcon, "Copied: " + named, outcome.copiedLines.front()};
        }
        const UnreadPhoto& unread = outcome.unreadPhotos.front();
        const FailureWords words = readFailureWords(unread.cause);
        return {errorIcon, words.reason + ": " + named, explained(words, unread.message)};
    }

    std::vector<std::string> bodyLines;
    for (const UnreadPhoto& unread : outcome.unreadPhotos) {
        bodyLines.push_back(fileName(unread.photo) + ": " + reasonFor(unread));
    }
    bodyLines.insert(bodyLines.end(), outcome.copiedLines.begin(), outcome.copiedLines.end());
    if (copiedCount == 0) {
        return {errorIcon, "Nothing copied: " + named, joinedLines(bodyLines)};
    }
    if (copiedCount == photoCount) {
        return {noticeIcon, "Copied: " + named, joinedLines(bodyLines)};
    }
    // A partial copy carries the error icon, so that it never looks like a whole one.
    return {errorIcon,
            "Copied: " + std::to_string(copiedCount) + " of " + std::to_string(photoCount) +
                " photos",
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
