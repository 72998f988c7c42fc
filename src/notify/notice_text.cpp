#include "notice_text.h"

#include <filesystem>

namespace {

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
            return {"edit-copy", "Shooting data copied", outcome.copiedLines.front()};
        }
        if (outcome.runFailure.empty() && !outcome.unreadPhotos.empty()) {
            const UnreadPhoto& unread = outcome.unreadPhotos.front();
            return {"dialog-error", "Nothing copied",
                    readFailureText(unread.cause, unread.message)};
        }
        return {"dialog-error", "Nothing copied", runFailureText(outcome)};
    }

    const std::string counted = " (" + std::to_string(copiedCount) + " of " +
                                std::to_string(outcome.photoCount) + " photos)";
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
    if (copiedCount == 0) {
        return {"dialog-error", "Nothing copied" + counted, body};
    }
    // A partial copy carries the error icon, so that it never looks like a whole one.
    return {copiedCount == outcome.photoCount ? "edit-copy" : "dialog-error",
            "Shooting data copied" + counted, body};
}

std::string readFailureText(const ReadFailureCause& cause, const std::string& message) {
    switch (cause.problem) {
    case ReadProblem::missingEntry: {
        const std::string letter(1, cause.letter);
        return "The photo has no " + cause.name + " (letter " + letter + ", " + cause.key +
               "). Leave " + letter + " out of the pattern (-pat) to copy the rest.\n" + message;
    }
    case ReadProblem::noExifData:
        return "The photo has no Exif data: exported and web copies often lose it. Choose the "
               "camera's original file.\n" +
               message;
    case ReadProblem::movie:
        return "This is a movie, or carries one: shotnote reads photos.\n" + message;
    case ReadProblem::notAPhoto:
        return "This file is not a photo that shotnote can read.\n" + message;
    case ReadProblem::other:
        break;
    }
    return message;
}

std::string clipboardFailureText(const std::string& message) {
    return "No clipboard could be reached: shotnote needs the display of a desktop session.\n" +
           message;
}

std::string settingsFailureText(const SettingsProblem& problem) {
    if (problem.line == 0) {
        return "The settings file cannot be used: make it a text file of options, or remove "
               "it.\n" +
               settingsProblemMessage(problem);
    }
    return "Correct line " + std::to_string(problem.line) +
           " of the settings file, or remove it.\n" + settingsProblemMessage(problem);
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
