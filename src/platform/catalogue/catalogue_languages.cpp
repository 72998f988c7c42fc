/*
 * Turns a user's language tags into catalogue folder names and opens the first catalogue found.
 * Each tag is split at its hyphens or underscores into language, script and region, and the names
 * built from them run from the most specific to the bare language. The search tries all the names
 * of one language before it moves to the next, and ends without a catalogue once it meets English.
 */
#include "catalogue_languages.h"

#include <cctype>
#include <cstddef>

namespace {

std::string lowerCase(std::string text) {
    for (char& letter : text) {
        // The cast matters: tolower is undefined for a negative char other than EOF.
        letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    }
    return text;
}

std::string upperCase(std::string text) {
    for (char& letter : text) {
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    }
    return text;
}

bool allLetters(const std::string& text) {
    for (const char letter : text) {
        if (!std::isalpha(static_cast<unsigned char>(letter))) {
            return false;
        }
    }
    return !text.empty();
}

bool allDigits(const std::string& text) {
    for (const char digit : text) {
        if (!std::isdigit(static_cast<unsigned char>(digit))) {
            return false;
        }
    }
    return !text.empty();
}

// Whether `tag` names English, in any region.
bool namesEnglish(const std::string& tag) {
    // The third character must be a separator, so "en_GB" matches but a three-letter code such as
    // "enm" does not.
    return lowerCase(tag.substr(0, 2)) == "en" &&
           (tag.size() == 2 || tag[2] == '-' || tag[2] == '_');
}

} // namespace

std::vector<std::string> catalogueNames(const std::string& tag) {
    // The subtags: a language, then perhaps a script (four letters) and a region (two letters
    // or three digits); what follows them (variants, extensions) does not choose a catalogue.
    std::vector<std::string> subtags;
    std::string subtag;
    // The added "-" closes the last subtag, so there is at least one, even for an empty tag, and
    // subtags[0] exists.
    for (const char letter : tag + "-") {
        if (letter == '-' || letter == '_') {
            subtags.push_back(subtag);
            subtag.clear();
        } else {
            subtag += letter;
        }
    }
    const std::string language = lowerCase(subtags[0]);
    if (!allLetters(language) || language.size() < 2 || language.size() > 3 || namesEnglish(tag)) {
        return {};
    }
    std::string script;
    std::string region;
    std::size_t next = 1;
    if (next < subtags.size() && subtags[next].size() == 4 && allLetters(subtags[next])) {
        // Only a script moves `next` on, so the region is looked for second in "de-CH" and third
        // in "zh-Hans-CN".
        script = lowerCase(subtags[next++]);
    }
    if (next < subtags.size() && ((subtags[next].size() == 2 && allLetters(subtags[next])) ||
                                  (subtags[next].size() == 3 && allDigits(subtags[next])))) {
        region = upperCase(subtags[next]);
    }

    std::vector<std::string> names;
    if (!region.empty()) {
        names.push_back(language + "_" + region);
    }
    // Chinese catalogues are named by the region whose writing they use.
    if (language == "zh" && (script == "hans" || script == "hant")) {
        const std::string written = script == "hans" ? "zh_CN" : "zh_TW";
        // "zh-Hant-HK" gives zh_HK, zh_TW, zh; "zh-Hans-CN" gives zh_CN only once, then zh.
        if (names.empty() || names.front() != written) {
            names.push_back(written);
        }
    }
    names.push_back(language);
    return names;
}

std::optional<MessageCatalogue> openPreferredCatalogue(const std::filesystem::path& folder,
                                                       const std::string& domain,
                                                       const std::vector<std::string>& languages) {
    for (const std::string& language : languages) {
        // The messages are written in English.
        if (namesEnglish(language)) {
            // Ends the whole search: with "fr", "en", "de" and no French catalogue, German is not
            // tried.
            return std::nullopt;
        }
        for (const std::string& name : catalogueNames(language)) {
            // A file that is absent or refused as malformed gives none, and the next name is
            // tried.
            if (std::optional<MessageCatalogue> catalogue =
                    MessageCatalogue::fromFile(folder / name / "LC_MESSAGES" / (domain + ".mo"))) {
                return catalogue;
            }
        }
    }
    return std::nullopt;
}
