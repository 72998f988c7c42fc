#include "damaged_variants.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>

namespace damage {
namespace {

// Variants spread evenly over the file for each of truncation and byte flipping.
constexpr std::size_t spreadCount = 16;
// IFD chains deeper than this are not followed: IFD0 and its sub-IFDs are all a photo needs.
constexpr int deepestIfd = 2;

enum class FieldKind {
    Length, // a segment, chunk or box length
    Count,  // a number of IFD entries or of values
    Offset, // a position within the TIFF structure
};

struct Field {
    std::size_t at;
    int width; // 2 or 4 bytes
    bool bigEndian;
    FieldKind kind;
    const char* what;
};

uint32_t readField(const std::string& bytes, std::size_t at, int width, bool bigEndian) {
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        const auto byte = static_cast<uint8_t>(bytes[at + (bigEndian ? i : width - 1 - i)]);
        value = (value << 8) | byte;
    }
    return value;
}

void writeField(std::string& bytes, const Field& field, uint32_t value) {
    for (int i = 0; i < field.width; ++i) {
        const int shift = 8 * (field.bigEndian ? field.width - 1 - i : i);
        bytes[field.at + i] = static_cast<char>(value >> shift);
    }
}

bool fits(const std::string& bytes, std::size_t at, std::size_t width) {
    return at <= bytes.size() && width <= bytes.size() - at;
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

// The IFDs of a TIFF structure that starts at `base`: entry counts, value counts, and the
// offsets of values, sub-IFDs and the next IFD.
class TiffFields {
public:
    TiffFields(const std::string& bytes, std::size_t base) : bytes_(bytes), base_(base) {
        bigEndian_ = bytes_.compare(base_, 2, "MM") == 0;
        fields_.push_back({base_ + 4, 4, bigEndian_, FieldKind::Offset, "TIFF first IFD offset"});
        firstIfd_ = readField(bytes_, base_ + 4, 4, bigEndian_);
        walkIfd(firstIfd_, 0);
    }

    const std::vector<Field>& fields() const { return fields_; }
    uint32_t firstIfd() const { return firstIfd_; }

private:
    void walkIfd(uint32_t offset, int depth) {
        if (depth > deepestIfd || !visited_.insert(offset).second ||
            !fits(bytes_, base_ + offset, 2)) {
            return;
        }
        const std::size_t start = base_ + offset;
        const uint32_t entries = readField(bytes_, start, 2, bigEndian_);
        fields_.push_back({start, 2, bigEndian_, FieldKind::Count, "IFD entry count"});
        for (uint32_t i = 0; i < entries && fits(bytes_, start + 2 + 12 * i, 12); ++i) {
            walkEntry(start + 2 + 12 * i, depth);
        }
        const std::size_t next = start + 2 + 12 * entries;
        if (fits(bytes_, next, 4)) {
            fields_.push_back({next, 4, bigEndian_, FieldKind::Offset, "next IFD offset"});
            const uint32_t nextIfd = readField(bytes_, next, 4, bigEndian_);
            if (nextIfd != 0) {
                walkIfd(nextIfd, depth + 1);
            }
        }
    }

    void walkEntry(std::size_t entry, int depth) {
        // The byte size of each TIFF type, by type number; unknown types count as one byte.
        static const uint32_t typeSize[] = {1, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
        const uint32_t tag = readField(bytes_, entry, 2, bigEndian_);
        const uint32_t type = readField(bytes_, entry + 2, 2, bigEndian_);
        const uint32_t count = readField(bytes_, entry + 4, 4, bigEndian_);
        fields_.push_back({entry + 4, 4, bigEndian_, FieldKind::Count, "IFD entry value count"});

        const bool subIfd = tag == 0x8769 || tag == 0x8825 || tag == 0xa005;
        const uint64_t size = uint64_t{type < 14 ? typeSize[type] : 1} * count;
        if (subIfd) {
            fields_.push_back({entry + 8, 4, bigEndian_, FieldKind::Offset, "sub-IFD offset"});
            walkIfd(readField(bytes_, entry + 8, 4, bigEndian_), depth + 1);
        } else if (size > 4) {
            fields_.push_back({entry + 8, 4, bigEndian_, FieldKind::Offset, "IFD value offset"});
        }
    }

    const std::string& bytes_;
    std::size_t base_;
    bool bigEndian_ = false;
    uint32_t firstIfd_ = 0;
    std::set<uint32_t> visited_;
    std::vector<Field> fields_;
};

void addJpegSegments(const std::string& bytes, std::vector<Field>& fields) {
    std::size_t at = 2; // after SOI
    while (fits(bytes, at, 4) && static_cast<uint8_t>(bytes[at]) == 0xff) {
        const auto marker = static_cast<uint8_t>(bytes[at + 1]);
        if (marker == 0xd8 || marker == 0xd9 || (marker >= 0xd0 && marker <= 0xd7)) {
            at += 2; // markers without a length
            continue;
        }
        fields.push_back({at + 2, 2, true, FieldKind::Length, "JPEG segment length"});
        if (marker == 0xda) {
            return; // entropy-coded data follows the scan header
        }
        at += 2 + readField(bytes, at + 2, 2, true);
    }
}

void addPngChunks(const std::string& bytes, std::vector<Field>& fields) {
    for (std::size_t at = 8; fits(bytes, at, 12);) {
        fields.push_back({at, 4, true, FieldKind::Length, "PNG chunk length"});
        at += 12 + readField(bytes, at, 4, true);
    }
}

void addBmffBoxes(const std::string& bytes, std::size_t from, std::size_t to,
                  std::vector<Field>& fields) {
    for (std::size_t at = from; at + 8 <= to && fits(bytes, at, 8);) {
        const uint32_t size = readField(bytes, at, 4, true);
        const std::string type = bytes.substr(at + 4, 4);
        fields.push_back({at, 4, true, FieldKind::Length, "BMFF box size"});
        if (size < 8 || at + size > to) {
            return;
        }
        if (type == "meta") {
            addBmffBoxes(bytes, at + 12, at + size, fields); // a full box: version and flags
        } else if (type == "iinf") {
            addBmffBoxes(bytes, at + 14, at + size, fields); // and a 16-bit entry count
        } else if (type == "jp2h") {
            addBmffBoxes(bytes, at + 8, at + size, fields);
        } else if (type == "iloc" && size >= 28 && bytes[at + 8] == 0 && bytes[at + 12] == 0x44) {
            // Version 0 with 32-bit extent offsets and lengths: the first item's first extent.
            fields.push_back({at + 16, 2, true, FieldKind::Count, "BMFF iloc item count"});
            fields.push_back({at + 22, 2, true, FieldKind::Count, "BMFF iloc extent count"});
            fields.push_back({at + 24, 4, true, FieldKind::Length, "BMFF iloc extent offset"});
            fields.push_back({at + 28, 4, true, FieldKind::Length, "BMFF iloc extent length"});
        }
        at += size;
    }
}

void addRiffChunks(const std::string& bytes, std::vector<Field>& fields) {
    fields.push_back({4, 4, false, FieldKind::Length, "RIFF size"});
    for (std::size_t at = 12; fits(bytes, at, 8);) {
        fields.push_back({at + 4, 4, false, FieldKind::Length, "RIFF chunk size"});
        const uint32_t size = readField(bytes, at + 4, 4, false);
        at += 8 + size + (size & 1);
    }
}

// Where the Exif block's TIFF structure starts: the first TIFF byte-order header.
std::size_t findTiffHeader(const std::string& bytes) {
    const std::size_t little = bytes.find(std::string("II*\0", 4));
    const std::size_t big = bytes.find(std::string("MM\0*", 4));
    return std::min(little, big);
}

std::vector<uint32_t> damagingValues(const Field& field, uint32_t truth, uint32_t firstIfd) {
    const uint32_t allBits = field.width == 2 ? 0xffffu : 0xffffffffu;
    std::vector<uint32_t> values{0, allBits, (truth + 1) & allBits};
    if (field.kind == FieldKind::Length) {
        values.push_back(1);
        values.push_back((truth - 1) & allBits);
    }
    if (field.kind == FieldKind::Offset) {
        values.push_back(firstIfd);
    }
    return values;
}

} // namespace

std::vector<Variant> damagedVariants(const std::string& photo, Container container) {
    std::vector<Variant> variants;
    const std::size_t size = photo.size();

    std::set<std::size_t> cuts, flips;
    for (std::size_t i = 0; i < spreadCount; ++i) {
        cuts.insert(i * size / spreadCount);
        flips.insert(i * size / spreadCount + size / (2 * spreadCount));
    }
    cuts.insert(size - 1);
    for (const std::size_t cut : cuts) {
        variants.push_back(
            {"truncated to " + std::to_string(cut) + " bytes", "truncation", photo.substr(0, cut)});
    }
    for (const std::size_t flip : flips) {
        std::string bytes = photo;
        bytes[flip] = static_cast<char>(~bytes[flip]);
        variants.push_back({"byte " + std::to_string(flip) + " inverted", "inverted byte", bytes});
    }

    std::vector<Field> fields;
    switch (container) {
    case Container::Jpeg:
        addJpegSegments(photo, fields);
        break;
    case Container::Png:
        addPngChunks(photo, fields);
        break;
    case Container::Bmff:
        addBmffBoxes(photo, 0, size, fields);
        break;
    case Container::Riff:
        addRiffChunks(photo, fields);
        break;
    case Container::Tiff:
        break;
    }
    uint32_t firstIfd = 0;
    const std::size_t tiffBase = findTiffHeader(photo);
    if (tiffBase != std::string::npos && fits(photo, tiffBase, 8)) {
        const TiffFields tiff(photo, tiffBase);
        fields.insert(fields.end(), tiff.fields().begin(), tiff.fields().end());
        firstIfd = tiff.firstIfd();
    }

    for (const Field& field : fields) {
        const uint32_t truth = readField(photo, field.at, field.width, field.bigEndian);
        std::set<uint32_t> tried{truth};
        for (const uint32_t value : damagingValues(field, truth, firstIfd)) {
            if (!tried.insert(value).second) {
                continue;
            }
            std::string bytes = photo;
            writeField(bytes, field, value);
            variants.push_back({std::string(field.what) + " at byte " + std::to_string(field.at) +
                                    " set to " + hex(value) + " (was " + hex(truth) + ")",
                                field.what, bytes});
        }
    }
    return variants;
}

} // namespace damage
