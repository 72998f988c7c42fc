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

// The length of the well-formed UTF-8 sequence at `at`, or 0 when the bytes there form none
// (a stray continuation byte, an overlong form, a surrogate, a code point past U+10FFFF, or a
// sequence cut short).
std::string::size_type sequenceLength(const std::string& text, std::string::size_type at) {
    const auto byte = [&text](std::string::size_type index) {
        return index < text.size() ? static_cast<unsigned char>(text[index]) : 0u;
    };
    const unsigned lead = byte(at);
    const auto continues = [&byte](std::string::size_type index, unsigned low, unsigned high) {
        const unsigned value = byte(index);
        return value >= low && value <= high;
    };
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xc2 && lead <= 0xdf) {
        return continues(at + 1, 0x80, 0xbf) ? 2 : 0;
    }
    if (lead >= 0xe0 && lead <= 0xef) {
        const unsigned low = lead == 0xe0 ? 0xa0 : 0x80;
        const unsigned high = lead == 0xed ? 0x9f : 0xbf;
        return continues(at + 1, low, high) && continues(at + 2, 0x80, 0xbf) ? 3 : 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        const unsigned low = lead == 0xf0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xf4 ? 0x8f : 0xbf;
        return continues(at + 1, low, high) && continues(at + 2, 0x80, 0xbf) &&
                       continues(at + 3, 0x80, 0xbf)
                   ? 4
                   : 0;
    }
    return 0;
}

} // namespace

Notice selectionNotice(const SelectionOutcome& outcome) {
    const std::size_t copiedCount = outcome.copiedLines.size();
    if (outcome.photoCount <= 1) {
        if (copiedCount == 1) {
            return {"edit-copy", "Shooting data copied", outcome.copiedLines.front()};
        }
        const std::string& message = outcome.runFailure.empty() && !outcome.unreadPhotos.empty()
                                         ? outcome.unreadPhotos.front().message
                                         : outcome.runFailure;
        return {"dialog-error", "Nothing copied", message};
    }

    const std::string counted = " (" + std::to_string(copiedCount) + " of " +
                                std::to_string(outcome.photoCount) + " photos)";
    // What went wrong comes first, where a notification cut short still shows it.
    std::vector<std::string> bodyLines;
    if (!outcome.runFailure.empty()) {
        bodyLines.push_back(outcome.runFailure);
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

std::string validUtf8(const std::string& text) {
    std::string valid;
    for (std::string::size_type at = 0; at < text.size();) {
        const std::string::size_type length = sequenceLength(text, at);
        if (length == 0) {
            valid += "\xef\xbf\xbd";
            ++at;
        } else {
            valid.append(text, at, length);
            at += length;
        }
    }
    return valid;
}
