#include "video_check.h"

#include "exiv2_release.h"
#include "read_failure.h"

#include <exiv2/pgfimage.hpp>
#include <exiv2/rw2image.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

// The check reads what it needs through the library's virtual interfaces and as few of its
// functions as it can: each function that the program calls is bound when it starts, and so
// costs every run, whatever photo it reads.

namespace {

enum class Contents { photo, video, nestedVideo, nestedTooDeeply };

// Each image inside another is smaller than the one that holds it, so the nesting ends; but the
// library follows it by recursion, copying each image as it goes, and a file of many thousand
// nested PGF headers keeps it busy for minutes. No photo nests more than once.
constexpr int deepestNesting = 4;

// Enough of a file's start for every type test, the brands of a BMFF file included.
constexpr std::size_t headLength = 64;

struct Bytes {
    const Exiv2::byte* data;
    std::size_t size;
};

Contents contentsOf(Bytes image, int depth);

Contents contentsOfNested(Bytes image, int depth) {
    if (depth >= deepestNesting) {
        return Contents::nestedTooDeeply;
    }
    const Contents contents = contentsOf(image, depth + 1);
    return contents == Contents::video ? Contents::nestedVideo : contents;
}

std::uint32_t littleEndian32(const Exiv2::byte* bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

// Where a PGF file's header ends: its size is stored in little-endian order after the signature
// "PGF" and a version byte, and counts from the end of those eight bytes.
std::uint64_t pgfHeaderEnd(const Exiv2::byte* start) {
    return std::uint64_t{littleEndian32(start + 4)} + 8;
}

// The image inside a PGF file's header, where the library finds it: after the header's fixed
// part, and the colour table that follows it when the mode is indexed colour. Nothing when the
// sizes do not add up; the library then fails without opening anything inside.
std::optional<Bytes> pgfMetadataImage(Bytes file) {
    constexpr std::size_t fixedPartStart = 8;
    constexpr std::size_t fixedPartLength = 16;
    constexpr std::size_t modeAt = fixedPartStart + 12;
    constexpr int indexedColour = 2;
    constexpr std::size_t colourTableLength = 256 * 3;
    if (file.size < fixedPartStart + fixedPartLength) {
        return std::nullopt;
    }
    const std::size_t imageStart = fixedPartStart + fixedPartLength +
                                   (file.data[modeAt] == indexedColour ? colourTableLength : 0);
    const std::uint64_t headerEnd = pgfHeaderEnd(file.data);
    if (littleEndian32(file.data + 4) > INT32_MAX || headerEnd <= imageStart ||
        headerEnd > file.size) {
        return std::nullopt;
    }
    return Bytes{file.data + imageStart, static_cast<std::size_t>(headerEnd - imageStart)};
}

// The Exif entries from which the library's preview loaders take an embedded image: those that
// hold the image itself, or point to it with a data area, and pairs of an offset into the file
// and a length. A RW2 file's previews are opened as images of their own while its metadata is
// read, each one that one of these entries yields.
const char* const imageEntries[] = {
    "Exif.Thumbnail.JPEGInterchangeFormat",
    "Exif.NikonPreview.JPEGInterchangeFormat",
    "Exif.Pentax.PreviewOffset",
    "Exif.PentaxDng.PreviewOffset",
    "Exif.Minolta.ThumbnailOffset",
    "Exif.SonyMinolta.ThumbnailOffset",
    "Exif.Olympus.ThumbnailImage",
    "Exif.Olympus2.ThumbnailImage",
    "Exif.Minolta.Thumbnail",
    "Exif.PanasonicRaw.PreviewImage",
    "Exif.SamsungPreview.JPEGInterchangeFormat",
    "Exif.Casio2.PreviewImage",
};

struct OffsetEntry {
    const char* offset;
    const char* length;
    const char* base; // added to the offset where not null
};

const OffsetEntry offsetEntries[] = {
    {"Exif.Image.JPEGInterchangeFormat", "Exif.Image.JPEGInterchangeFormatLength", nullptr},
    {"Exif.SubImage1.JPEGInterchangeFormat", "Exif.SubImage1.JPEGInterchangeFormatLength", nullptr},
    {"Exif.SubImage2.JPEGInterchangeFormat", "Exif.SubImage2.JPEGInterchangeFormatLength", nullptr},
    {"Exif.SubImage3.JPEGInterchangeFormat", "Exif.SubImage3.JPEGInterchangeFormatLength", nullptr},
    {"Exif.SubImage4.JPEGInterchangeFormat", "Exif.SubImage4.JPEGInterchangeFormatLength", nullptr},
    {"Exif.SubThumb1.JPEGInterchangeFormat", "Exif.SubThumb1.JPEGInterchangeFormatLength", nullptr},
    {"Exif.Image2.JPEGInterchangeFormat", "Exif.Image2.JPEGInterchangeFormatLength", nullptr},
    {"Exif.OlympusCs.PreviewImageStart", "Exif.OlympusCs.PreviewImageLength",
     "Exif.MakerNote.Offset"},
};

// The entry with `key` that holds at least one component, or null.
const Exiv2::Exifdatum* entryOf(const Exiv2::ExifData& exif, const char* key) {
    for (const Exiv2::Exifdatum& entry : exif) {
        if (std::strcmp(entry.key().c_str(), key) == 0) {
            return entry.count() > 0 ? &entry : nullptr;
        }
    }
    return nullptr;
}

// The images that the library's preview loaders would open from the Exif data of `file`, taken
// as the loaders take them, so that each is checked as the library will see it.
std::vector<std::vector<Exiv2::byte>> previewImages(const Exiv2::ExifData& exif, Bytes file) {
    std::vector<std::vector<Exiv2::byte>> images;
    for (const char* key : imageEntries) {
        const Exiv2::Exifdatum* entry = entryOf(exif, key);
        if (entry == nullptr) {
            continue;
        }
        const Exiv2::DataBuf area = entry->value().dataArea();
        std::vector<Exiv2::byte> image = bytesOf(area);
        if (image.empty() && entry->typeId() == Exiv2::undefined) {
            image.resize(entry->size());
            entry->copy(image.data(), Exiv2::invalidByteOrder);
        }
        if (!image.empty()) {
            // The loader makes the first byte that of a JPEG marker before it opens the image.
            image[0] = 0xff;
            images.push_back(std::move(image));
        }
    }
    for (const OffsetEntry& pair : offsetEntries) {
        const Exiv2::Exifdatum* offset = entryOf(exif, pair.offset);
        const Exiv2::Exifdatum* length = entryOf(exif, pair.length);
        if (offset == nullptr || length == nullptr) {
            continue;
        }
        const Exiv2::Exifdatum* base = pair.base != nullptr ? entryOf(exif, pair.base) : nullptr;
        const long long start = numberOf(*offset) + (base != nullptr ? numberOf(*base) : 0);
        const long long size = numberOf(*length);
        const auto fileSize = static_cast<long long>(file.size);
        if (start > 0 && size > 0 && start <= fileSize && size <= fileSize - start) {
            images.emplace_back(file.data + start, file.data + start + size);
        }
    }
    return images;
}

// A RW2 file's previews, found as the library finds them: from the Exif data that its RW2
// parser reads. None when the parser fails, as the library then opens none.
Contents rw2Contents(Bytes file, int depth) {
    std::vector<std::vector<Exiv2::byte>> previews;
    try {
        Exiv2::ExifData exif;
        Exiv2::IptcData iptc;
        Exiv2::XmpData xmp;
        Exiv2::Rw2Parser::decode(exif, iptc, xmp, file.data, static_cast<std::uint32_t>(file.size));
        previews = previewImages(exif, file);
    } catch (const std::exception&) {
        return Contents::photo;
    }
    for (const std::vector<Exiv2::byte>& preview : previews) {
        const Contents contents = contentsOfNested({preview.data(), preview.size()}, depth);
        if (contents != Contents::photo) {
            return contents;
        }
    }
    return Contents::photo;
}

Contents pgfContents(Bytes file, int depth) {
    const std::optional<Bytes> image = pgfMetadataImage(file);
    return image ? contentsOfNested(*image, depth) : Contents::photo;
}

// The contents of an image inside another, whose bytes are all at hand.
Contents contentsOf(Bytes image, int depth) {
    const ImageTypeId type = imageTypeOf(image.data, image.size);
    const auto head = [&image] {
        return std::vector<Exiv2::byte>(image.data, image.data + std::min(image.size, headLength));
    };
    if (isVideo(type, head)) {
        return Contents::video;
    }
    if (type == Exiv2::ImageType::pgf) {
        return pgfContents(image, depth);
    }
    if (type == Exiv2::ImageType::rw2) {
        return rw2Contents(image, depth);
    }
    return Contents::photo;
}

// Reads up to `length` bytes from the start of the file behind `io`.
std::vector<Exiv2::byte> readStart(Exiv2::BasicIo& io, std::size_t length) {
    std::vector<Exiv2::byte> bytes;
    if (io.open() != 0) {
        return bytes;
    }
    bytes.resize(std::min<std::size_t>(length, io.size()));
    const long read = static_cast<long>(io.read(bytes.data(), static_cast<long>(bytes.size())));
    bytes.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    io.close();
    return bytes;
}

// The contents of the file behind `io`. Of a large file only what the check needs is read: its
// start, a PGF's header, or a RW2's structure through the library's map of the file.
Contents contentsOfFile(Exiv2::BasicIo& io) {
    const ImageTypeId type = imageTypeOf(io);
    if (isVideo(type, [&io] { return readStart(io, headLength); })) {
        return Contents::video;
    }
    if (type == Exiv2::ImageType::pgf) {
        const std::vector<Exiv2::byte> start = readStart(io, 8);
        if (start.size() < 8) {
            return Contents::photo;
        }
        const std::vector<Exiv2::byte> header = readStart(io, pgfHeaderEnd(start.data()));
        return pgfContents({header.data(), header.size()}, 0);
    }
    if (type == Exiv2::ImageType::rw2 && io.open() == 0) {
        Contents contents = Contents::photo;
        try {
            contents = rw2Contents({io.mmap(), io.size()}, 0);
        } catch (const std::exception&) {
            // A file that cannot be mapped is one the library cannot read either.
        }
        io.munmap();
        io.close();
        return contents;
    }
    return Contents::photo;
}

} // namespace

void refuseVideo(Exiv2::BasicIo& io, const std::string& path) {
    switch (contentsOfFile(io)) {
    case Contents::photo:
        return;
    case Contents::video:
        raiseReadFailure({ReadProblem::movie, '\0', "", ""},
                         path + ": The file is a video, not a photo");
    case Contents::nestedVideo:
        raiseReadFailure({ReadProblem::movie, '\0', "", ""},
                         path + ": The file carries a video where a photo's metadata should be");
    case Contents::nestedTooDeeply:
        raiseLibraryError(path + ": The file nests images too deeply to be a photo");
    }
}
