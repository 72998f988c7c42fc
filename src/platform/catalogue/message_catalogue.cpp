#include "message_catalogue.h"

#include <cstring>
#include <fstream>
#include <iterator>

// The layout of a .mo file (GNU gettext's manual, "The Format of GNU MO Files"): a magic
// number that also tells the byte order, a revision, the number of messages N, the offsets of
// the table of originals and of the table of translations, each N pairs of a length and an
// offset, and the texts those name, each followed by a zero byte. msgfmt sorts the originals,
// so a message is found by a binary search. The original of a message with plural forms is
// its singular and its plural, the translation its forms, separated by zero bytes.

namespace {

constexpr std::uint32_t magic = 0x950412de;
constexpr std::uint32_t swappedMagic = 0xde120495;
constexpr std::size_t headerSize = 20;
// Far beyond a catalogue of shotnote's few messages: a larger file is something else.
constexpr std::size_t largestCatalogue = 16 * 1024 * 1024;

std::uint32_t littleEndianWord(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i]))
                 << (8 * i);
    }
    return value;
}

std::uint32_t reversed(std::uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0xff00) | ((value << 8) & 0xff0000) | (value << 24);
}

} // namespace

std::optional<MessageCatalogue> MessageCatalogue::fromBytes(std::string bytes) {
    if (bytes.size() < headerSize) {
        return std::nullopt;
    }
    const std::uint32_t first = littleEndianWord(bytes, 0);
    if (first != magic && first != swappedMagic) {
        return std::nullopt;
    }
    const bool swapped = first == swappedMagic;
    const auto word = [&](std::size_t offset) {
        const std::uint32_t value = littleEndianWord(bytes, offset);
        return swapped ? reversed(value) : value;
    };
    // Revisions 0 and 1 differ in what follows the tables only, which is not read here.
    if ((word(4) >> 16) > 1) {
        return std::nullopt;
    }
    const std::size_t count = word(8);
    const std::size_t originals = word(12);
    const std::size_t translations = word(16);
    const std::size_t tableSize = count * 8;
    if (count > bytes.size() / 8 || originals > bytes.size() - tableSize ||
        translations > bytes.size() - tableSize) {
        return std::nullopt;
    }
    MessageCatalogue catalogue(std::move(bytes), swapped, count, originals, translations);
    if (!catalogue.textsLieInside()) {
        return std::nullopt;
    }
    // The header is the translation of the empty original.
    if (const std::optional<Text> header = catalogue.translationOf("")) {
        const std::string_view text(catalogue.bytes_.data() + header->offset, header->length);
        if (std::optional<PluralRule> rule = PluralRule::fromHeader(text)) {
            catalogue.plural_ = *rule;
        }
    }
    return catalogue;
}

std::optional<MessageCatalogue> MessageCatalogue::fromFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::string bytes(largestCatalogue + 1, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (file.bad()) {
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    if (bytes.size() > largestCatalogue) {
        return std::nullopt;
    }
    return fromBytes(std::move(bytes));
}

std::uint32_t MessageCatalogue::word(std::size_t offset) const {
    const std::uint32_t value = littleEndianWord(bytes_, offset);
    return swapped_ ? reversed(value) : value;
}

MessageCatalogue::Text MessageCatalogue::entry(std::size_t table, std::size_t index) const {
    return {word(table + index * 8 + 4), word(table + index * 8)};
}

bool MessageCatalogue::textsLieInside() const {
    for (std::size_t index = 0; index < count_; ++index) {
        for (const std::size_t table : {originals_, translations_}) {
            const Text text = entry(table, index);
            // Each text is followed by its zero byte.
            if (text.offset >= bytes_.size() || text.length > bytes_.size() - text.offset - 1 ||
                bytes_[text.offset + text.length] != '\0') {
                return false;
            }
        }
    }
    return true;
}

std::optional<MessageCatalogue::Text> MessageCatalogue::translationOf(const char* message) const {
    std::size_t low = 0;
    std::size_t high = count_;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        // The singular of a plural message ends at the first zero byte, as strcmp reads it.
        const int order = std::strcmp(message, bytes_.data() + entry(originals_, middle).offset);
        if (order == 0) {
            return entry(translations_, middle);
        }
        if (order < 0) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return std::nullopt;
}

const char* MessageCatalogue::find(const char* message) const {
    const std::optional<Text> translation = translationOf(message);
    if (!translation || translation->length == 0) {
        return nullptr;
    }
    return bytes_.data() + translation->offset;
}

const char* MessageCatalogue::findPlural(const char* singular, unsigned long count) const {
    const std::optional<Text> translation = translationOf(singular);
    if (!translation || translation->length == 0) {
        return nullptr;
    }
    const char* form = bytes_.data() + translation->offset;
    const char* const end = form + translation->length;
    for (unsigned long index = plural_.formFor(count); index > 0; --index) {
        form += std::strlen(form) + 1;
        if (form >= end) {
            return nullptr;
        }
    }
    return form;
}
