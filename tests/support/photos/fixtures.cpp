#include "fixtures.h"

#include "exiv2_release.h"

#include <exiv2/exif.hpp>
#include <exiv2/image.hpp>
#include <exiv2/jp2image.hpp>
#include <exiv2/jpgimage.hpp>
#include <exiv2/pngimage.hpp>

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fixtures {

Exiv2::ExifData canonExif() {
    Exiv2::ExifData exif;
    exif["Exif.Image.Model"] = "Canon EOS 40D";
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(100);
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 160);
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(135, 1);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(71, 10);
    return exif;
}

Exiv2::ExifData nikonExif() {
    Exiv2::ExifData exif;
    exif["Exif.Image.Model"] = "NIKON D850";
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(80, 10);
    return exif;
}

Exiv2::ExifData longExposureExif() {
    Exiv2::ExifData exif;
    exif["Exif.Image.Model"] = "Pixel 7";
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(1250);
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(5, 2);
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(69, 10);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(185, 100);
    return exif;
}

std::string encodeExif(Exiv2::ExifData exif, Exiv2::ByteOrder byteOrder) {
    // Taken by value: newer releases of the library sort the entries while they encode them.
    Exiv2::Blob tiff;
    Exiv2::ExifParser::encode(tiff, byteOrder, exif);
    return std::string(reinterpret_cast<const char*>(tiff.data()), tiff.size());
}

Exiv2::ExifData withoutKey(Exiv2::ExifData exif, const std::string& key) {
    const auto entry = exif.findKey(Exiv2::ExifKey(key));
    if (entry != exif.end()) {
        exif.erase(entry);
    }
    return exif;
}

namespace {

// The library starts JPEG, PNG and JPEG 2000 files from a small blank picture of its own.
void createWithExif(ImageTypeId imageType, const std::string& path, const Exiv2::ExifData& exif) {
    std::unique_ptr<Exiv2::Image> image = createImage(imageType, path);
    image->setExifData(exif);
    image->writeMetadata();
}

void addExif(const std::string& path, const Exiv2::ExifData& exif) {
    std::unique_ptr<Exiv2::Image> image = openImage(std::make_unique<Exiv2::FileIo>(path));
    image->readMetadata();
    image->setExifData(exif);
    image->writeMetadata();
}

} // namespace

void makeFixtureJpeg(const std::string& path, const Exiv2::ExifData& exif) {
    createWithExif(Exiv2::ImageType::jpeg, path, exif);
}

void makeFixturePng(const std::string& path, const Exiv2::ExifData& exif) {
    createWithExif(Exiv2::ImageType::png, path, exif);
}

void makeFixtureXmpSidecar(const std::string& path, const Exiv2::ExifData& exif) {
    createWithExif(Exiv2::ImageType::xmp, path, exif);
}

void makeFixtureJp2(const std::string& path, const Exiv2::ExifData& exif) {
    createWithExif(Exiv2::ImageType::jp2, path, exif);
}

void makeFixtureWebp(const std::string& path, const Exiv2::ExifData& exif) {
    // The library cannot start a WebP file: this is the smallest lossless one, a single pixel
    // (RIFF header, then one VP8L chunk), which the library then rewrites with an EXIF chunk.
    static const unsigned char onePixel[] = {'R',  'I',  'F',  'F',  0x1a, 0x00, 0x00, 0x00, 'W',
                                             'E',  'B',  'P',  'V',  'P',  '8',  'L',  0x0d, 0x00,
                                             0x00, 0x00, 0x2f, 0x00, 0x00, 0x00, 0x10, 0x07, 0x10,
                                             0x11, 0x11, 0x88, 0x88, 0xfe, 0x07, 0x00};
    writeFileBytes(path, std::string(std::begin(onePixel), std::end(onePixel)));
    addExif(path, exif);
}

namespace {

std::string bigEndian32(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string bigEndian16(uint16_t value) {
    return {static_cast<char>(value >> 8), static_cast<char>(value)};
}

// An ISO base media file box: its size (counting the header), its type, its payload.
std::string box(const char* type, const std::string& payload) {
    return bigEndian32(static_cast<uint32_t>(payload.size() + 8)) + type + payload;
}

// A box with a version and 24 bits of flags before its payload.
std::string fullBox(const char* type, uint8_t version, const std::string& payload) {
    return box(type, std::string(1, static_cast<char>(version)) + std::string(3, '\0') + payload);
}

} // namespace

void makeFixtureHeic(const std::string& path, const Exiv2::ExifData& exif) {
    makeFixtureHeif(path, exif, "heic");
}

void makeFixtureHeif(const std::string& path, const Exiv2::ExifData& exif,
                     const std::string& brand) {
    // The Exif item holds the offset of the TIFF header within the item (zero here), then the
    // TIFF structure that the library encodes from the entries.
    const std::string exifItem = bigEndian32(0) + encodeExif(exif, Exiv2::bigEndian);

    const std::string fileType = box("ftyp", brand + bigEndian32(0) + "mif1" + brand);
    const std::string handler =
        fullBox("hdlr", 0, bigEndian32(0) + "pict" + std::string(12, '\0') + std::string(1, '\0'));
    const std::string itemInfo = fullBox(
        "iinf", 0,
        bigEndian16(1) +
            fullBox("infe", 2, bigEndian16(1) + bigEndian16(0) + "Exif" + std::string(1, '\0')));
    // Item 1 lies in one extent whose file offset is only known once the boxes before the
    // media data are laid out; their size does not depend on the offset's value.
    const auto metaWithItemAt = [&](uint32_t offset) {
        const std::string location =
            fullBox("iloc", 0,
                    std::string("\x44\x00", 2) + bigEndian16(1) + bigEndian16(1) + bigEndian16(0) +
                        bigEndian16(1) + bigEndian32(offset) +
                        bigEndian32(static_cast<uint32_t>(exifItem.size())));
        return fullBox("meta", 0, handler + itemInfo + location);
    };
    const auto itemOffset = static_cast<uint32_t>(fileType.size() + metaWithItemAt(0).size() + 8);
    writeFileBytes(path, fileType + metaWithItemAt(itemOffset) + box("mdat", exifItem));
}

void makeFixtureJxl(const std::string& path, const Exiv2::ExifData& exif) {
    // The Exif box holds the offset of the TIFF header within it, as the HEIF item does.
    const std::string signature = bigEndian32(12) + "JXL " + "\x0d\x0a\x87\x0a";
    const std::string fileType = box("ftyp", std::string("jxl ") + bigEndian32(0) + "jxl ");
    const std::string exifBox = box("Exif", bigEndian32(0) + encodeExif(exif, Exiv2::bigEndian));
    const std::string codestream = box("jxlc", std::string("\xff\x0a", 2) + std::string(64, '\0'));
    writeFileBytes(path, signature + fileType + exifBox + codestream);
}

namespace {

std::string littleEndian32(uint32_t value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

// An EBML header (Matroska and WebM) naming its document type.
std::string ebmlHeader(const std::string& docType) {
    // Version 1, read version 1, longest ID 4, longest size 8, the type, type version 4 and 2.
    const std::string fields = std::string("\x42\x86\x81\x01\x42\xf7\x81\x01\x42\xf2\x81\x04"
                                           "\x42\xf3\x81\x08\x42\x82",
                                           18) +
                               static_cast<char>(0x80 | docType.size()) + docType +
                               std::string("\x42\x87\x81\x04\x42\x85\x81\x02", 8);
    return std::string("\x1a\x45\xdf\xa3", 4) + static_cast<char>(0x80 | fields.size()) + fields;
}

std::string videoHeader(VideoContainer container) {
    const auto isoFile = [](const std::string& majorBrand, const std::string& compatible) {
        return box("ftyp", majorBrand + bigEndian32(0) + compatible) + box("free", "");
    };
    switch (container) {
    case VideoContainer::Mp4:
        return isoFile("isom", "isomiso2avc1mp41");
    case VideoContainer::M4v:
        return isoFile("M4V ", "M4V M4A mp42isom");
    case VideoContainer::ThreeGp:
        return isoFile("3gp4", "3gp4isom");
    case VideoContainer::QuickTime:
        return isoFile("qt  ", "qt  ") + box("wide", "");
    case VideoContainer::Avi:
        return "RIFF" + littleEndian32(1016) + "AVI " + "LIST" + littleEndian32(4) + "hdrl";
    case VideoContainer::Matroska:
        return ebmlHeader("matroska");
    case VideoContainer::WebM:
        return ebmlHeader("webm");
    case VideoContainer::Asf:
        // The ASF header object's GUID, its size, its number of objects and two reserved bytes.
        return std::string("\x30\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c", 16) +
               littleEndian32(30) + littleEndian32(0) + littleEndian32(0) +
               std::string("\x01\x02", 2);
    }
    throw std::logic_error("unknown container");
}

} // namespace

void makeVideoHeader(const std::string& path, VideoContainer container) {
    // A kilobyte, as the library's type probes do not recognise files much smaller than a
    // real one.
    std::string bytes = videoHeader(container);
    bytes.resize(1024, '\0');
    writeFileBytes(path, bytes);
}

void makeFixtureTiff(const std::string& path, const Exiv2::ExifData& exif) {
    // Exif is itself a TIFF structure; on its own it is a TIFF file without picture data.
    writeFileBytes(path, encodeExif(exif, Exiv2::littleEndian));
}

void makeFixtureBmp(const std::string& path) {
    // BITMAPFILEHEADER and BITMAPINFOHEADER of a 4x4 picture at 24 bits, then white rows. The
    // library's type probes need a file of a realistic size: it does not recognise a 1x1 BMP.
    const unsigned char header[] = {'B',  'M', 102, 0,    0,    0,  0, 0, 0,
                                    0,    54,  0,   0,    0, // file header
                                    40,   0,   0,   0,    4,    0,  0, 0, 4,
                                    0,    0,   0,   1,    0,    24, 0, // size, width, height, bpp
                                    0,    0,   0,   0,    48,   0,  0, 0, 0x13,
                                    0x0b, 0,   0,   0x13, 0x0b, 0,  0,     // no compression, 72 dpi
                                    0,    0,   0,   0,    0,    0,  0, 0}; // palette counts
    writeFileBytes(path,
                   std::string(std::begin(header), std::end(header)) + std::string(48, '\xff'));
}

void makeEmptyFile(const std::string& path) {
    writeFileBytes(path, "");
}

void makeRw2WithPreview(const std::string& path, const std::string& preview) {
    // The RW2 header: "IIU", the first directory's offset, and a signature of 16 bytes.
    const unsigned char header[] = {0x49, 0x49, 0x55, 0x00, 0x18, 0x00, 0x00, 0x00,
                                    0x88, 0xe7, 0x74, 0xd8, 0xf8, 0x25, 0x1d, 0x4d,
                                    0x94, 0x7a, 0x6e, 0x77, 0x82, 0x2b, 0x5d, 0x6a};
    std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
    const auto little = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes += static_cast<char>(value >> (8 * i) & 0xff);
        }
    };
    // One directory entry: the preview (tag 0x002e, undefined bytes), stored after the
    // directory and its link to the next, which is none.
    const std::uint32_t previewAt = sizeof header + 2 + 12 + 4;
    little(1, 2);
    little(0x002e, 2);
    little(7, 2);
    little(static_cast<std::uint32_t>(preview.size()), 4);
    little(previewAt, 4);
    little(0, 4);
    writeFileBytes(path, bytes + preview);
}

void makeNeverWrittenFifo(const std::string& path) {
    if (::mkfifo(path.c_str(), 0644) != 0) {
        throw std::runtime_error("cannot make the FIFO " + path + ": " + std::strerror(errno));
    }
}

void cutInsideExifBlock(const std::string& jpegPath, const std::string& outPath) {
    const std::string jpeg = readFileBytes(jpegPath);
    // Walk the marker segments after SOI: each is 0xFF, a marker byte and a big-endian length
    // that counts itself.
    std::size_t offset = 2;
    while (offset + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[offset]) == 0xff) {
        const auto marker = static_cast<unsigned char>(jpeg[offset + 1]);
        const std::size_t length = static_cast<unsigned char>(jpeg[offset + 2]) * 256u +
                                   static_cast<unsigned char>(jpeg[offset + 3]);
        if (marker == 0xe1 && jpeg.compare(offset + 4, 6, std::string("Exif\0\0", 6)) == 0) {
            writeFileBytes(outPath, jpeg.substr(0, offset + 4 + length / 2));
            return;
        }
        offset += 2 + length;
    }
    throw std::runtime_error(jpegPath + " has no Exif segment");
}

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "shotnote-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    root_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

} // namespace fixtures
