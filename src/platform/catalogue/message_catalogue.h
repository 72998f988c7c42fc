#pragma once

#include "plural_rule.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// A compiled message catalogue, the .mo file that msgfmt writes from a language's .po file,
// read whole by shotnote itself on the platforms whose C library has no gettext. Its texts are
// UTF-8, as every catalogue of po/ declares.
class MessageCatalogue {
public:
    // The catalogue in `bytes`; none for bytes that are no catalogue in either byte order, or
    // whose tables or texts lie outside them.
    static std::optional<MessageCatalogue> fromBytes(std::string bytes);
    // The catalogue in the file at `path`; none where there is no readable file, or it holds
    // no catalogue.
    static std::optional<MessageCatalogue> fromFile(const std::filesystem::path& path);

    // The translation of `message`; null where the catalogue has none.
    const char* find(const char* message) const;
    // The form for `count` of the translation of the message whose singular is `singular`, by
    // the language's plural rule; null where the catalogue has none.
    const char* findPlural(const char* singular, unsigned long count) const;

private:
    struct Text {
        std::size_t offset;
        std::size_t length;
    };

    MessageCatalogue(std::string bytes, bool swapped, std::size_t count, std::size_t originals,
                     std::size_t translations)
        : bytes_(std::move(bytes)), swapped_(swapped), count_(count), originals_(originals),
          translations_(translations), plural_(PluralRule::english()) {}

    std::uint32_t word(std::size_t offset) const;
    Text entry(std::size_t table, std::size_t index) const;
    bool textsLieInside() const;
    // The translation of the message whose original (its singular, for a plural message) is
    // `message`, its forms separated by zero bytes; none where the catalogue has none.
    std::optional<Text> translationOf(const char* message) const;

    std::string bytes_;
    bool swapped_;
    std::size_t count_;
    std::size_t originals_;
    std::size_t translations_;
    PluralRule plural_;
};
