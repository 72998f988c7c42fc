#include "video_check.h"

#include "exiv2_release.h"

#include <exiv2/pgfimage.hpp>
#include <exiv2/rw2image.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Each image inside another is smaller than the one that holds it, so the nesting ends; but
// the library follows it by recursion, and a file of many thousand nested PGF headers would
// overflow its stack. No photo nests more than once.
constexpr int deepestNesting = 4;

enum class Contents { photo, video, nestedVideo, nestedTooDeeply };

Contents contentsOf(Exiv2::BasicIo& io, int depth);

// The bytes of the image inside a PGF file, where the library finds them: after the signature,
// the header's size and the header, whose colour table follows when the mode is indexed
// colour. Nothing when the file is too short or its sizes do not add up; the library then
// fails on it without opening anything inside.
std::optional<std::vector<Exiv2::byte>> pgfMetadataImage(Exiv2::BasicIo& io) {
    constexpr long headerStart = 8;
    constexpr long headerLength = 16;
    constexpr long colourTableLength = 256 * 3;
    constexpr long modeAt = 12;
    constexpr int indexedColour = 2;

    Exiv2::byte start[headerStart + headerLength];
    if (io.open() != 0) {
        return std::nullopt;
    }
    const long read = io.read(start, sizeof start);
    const long fileSize = static_cast<long>(io.size());
    std::optional<std::vector<Exiv2::byte>> image;
    if (read == static_cast<long>(sizeof start)) {
        // The header's size is stored in little-endian order, after the signature "PGF" and a
        // version byte; it counts from the end of those eight bytes.
        const std::uint32_t headerSize = std::uint32_t{start[4]} | std::uint32_t{start[5]} << 8 |
                                         std::uint32_t{start[6]} << 16 |
                                         std::uint32_t{start[7]} << 24;
        const long imageStart =
            headerStart + headerLength +
            (start[headerStart + modeAt] == indexedColour ? colourTableLength : 0);
        const long long imageLength = static_cast<long long>(headerSize) + 8 - imageStart;
        if (headerSize <= INT32_MAX && imageLength > 0 && imageStart + imageLength <= fileSize &&
            io.seek(imageStart, Exiv2::BasicIo::beg) == 0) {
            std::vector<Exiv2::byte> bytes(static_cast<std::size_t>(imageLength));
            if (io.read(bytes.data(), static_cast<long>(bytes.size())) ==
                static_cast<long>(bytes.size())) {
                image = std::move(bytes);
            }
        }
    }
    io.close();
    return image;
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

const Exiv2::Exifdatum* findEntry(const Exiv2::ExifData& exif, const char* key) {
    const auto entry = exif.findKey(Exiv2::ExifKey(key));
    return entry != exif.end() && entry->count() > 0 ? &*entry : nullptr;
}

// The images that the library's preview loaders would open from the Exif data of a file whose
// bytes are `file`: taken as the loaders take them, so that each is checked as the library will
// see it.
std::vector<std::vector<Exiv2::byte>> previewImages(const Exiv2::ExifData& exif,
                                                    const Exiv2::byte* file, long long fileSize) {
    std::vector<std::vector<Exiv2::byte>> images;
    for (const char* key : imageEntries) {
        const Exiv2::Exifdatum* entry = findEntry(exif, key);
        if (entry == nullptr) {
            continue;
        }
        std::vector<Exiv2::byte> image = dataAreaOf(*entry);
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
        const Exiv2::Exifdatum* offset = findEntry(exif, pair.offset);
        const Exiv2::Exifdatum* length = findEntry(exif, pair.length);
        if (offset == nullptr || length == nullptr) {
            continue;
        }
        const Exiv2::Exifdatum* base = pair.base != nullptr ? findEntry(exif, pair.base) : nullptr;
        const long long start = numberOf(*offset) + (base != nullptr ? numberOf(*base) : 0);
        const long long size = numberOf(*length);
        if (start > 0 && size > 0 && start <= fileSize && size <= fileSize - start) {
            images.emplace_back(file + start, file + start + size);
        }
    }
    return images;
}

// The previews of a RW2 file, found as the library finds them: from the Exif data that its RW2
// parser reads. None when the parser fails, as the library then opens none.
std::vector<std::vector<Exiv2::byte>> rw2Previews(Exiv2::BasicIo& io) {
    std::vector<std::vector<Exiv2::byte>> previews;
    if (io.open() != 0) {
        return previews;
    }
    try {
        const Exiv2::byte* file = io.mmap();
        const long long fileSize = static_cast<long long>(io.size());
        Exiv2::ExifData exif;
        Exiv2::IptcData iptc;
        Exiv2::XmpData xmp;
        Exiv2::Rw2Parser::decode(exif, iptc, xmp, file, static_cast<std::uint32_t>(fileSize));
        previews = previewImages(exif, file, fileSize);
    } catch (const std::exception&) {
        previews.clear();
    }
    io.munmap();
    io.close();
    return previews;
}

Contents contentsOfNested(const std::vector<Exiv2::byte>& nested, int depth) {
    if (depth >= deepestNesting) {
        return Contents::nestedTooDeeply;
    }
    Exiv2::MemIo io(nested.data(), static_cast<long>(nested.size()));
    const Contents contents = contentsOf(io, depth + 1);
    return contents == Contents::video ? Contents::nestedVideo : contents;
}

Contents contentsOf(Exiv2::BasicIo& io, int depth) {
    const ImageTypeId type = imageTypeOf(io);
    if (isVideo(type, io)) {
        return Contents::video;
    }
    if (type == Exiv2::ImageType::pgf) {
        const std::optional<std::vector<Exiv2::byte>> image = pgfMetadataImage(io);
        return image ? contentsOfNested(*image, depth) : Contents::photo;
    }
    if (type == Exiv2::ImageType::rw2) {
        for (const std::vector<Exiv2::byte>& preview : rw2Previews(io)) {
            const Contents contents = contentsOfNested(preview, depth);
            if (contents != Contents::photo) {
                return contents;
            }
        }
    }
    return Contents::photo;
}

} // namespace

void refuseVideo(Exiv2::BasicIo& io, const std::string& path) {
    switch (contentsOf(io, 0)) {
    case Contents::photo:
        return;
    case Contents::video:
        raiseLibraryError(path + ": The file is a video, not a photo");
    case Contents::nestedVideo:
        raiseLibraryError(path + ": The file carries a video where a photo's metadata should be");
    case Contents::nestedTooDeeply:
        raiseLibraryError(path + ": The file nests images too deeply to be a photo");
    }
}
