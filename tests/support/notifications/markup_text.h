/*
 * Reduces markup to plain text in one pass from left to right, so what an entity yields is not
 * read again.
 */
#pragma once

#include <cstring>
#include <string>
#include <utility>

namespace testsupport {

// The text of Pango markup: tags left out, the five entities read.
inline std::string markupText(const std::string& markup) {
    std::string text;
    for (std::size_t at = 0; at < markup.size();) {
        if (markup[at] == '<') {
            const std::size_t end = markup.find('>', at);
            // A "<" that no ">" follows drops the rest: "a<b" gives "a".
            at = end == std::string::npos ? markup.size() : end + 1;
            continue;
        }
        static const std::pair<const char*, char> entities[] = {
            {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
        bool replaced = false;
        // "&amp;lt;" gives "&lt;": only "&amp;" matches, and "lt;" is then copied as it stands.
        for (const auto& [entity, character] : entities) {
            if (markup.compare(at, std::strlen(entity), entity) == 0) {
                text += character;
                at += std::strlen(entity);
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            text += markup[at++];
        }
    }
    return text;
}

} // namespace testsupport
