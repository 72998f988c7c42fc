// The benchmark's photos: small.jpg and small.tif, and large.jpg and large.tif, which carry the
// same Exif entries as the small ones but about a thousand times as many bytes of image data. The
// pictures are plain grey and written here byte by byte; the Exif entries are added through the
// library, as a camera application would add them.
#include "photo_sets.h"

#include "exiv2_release.h"
#include "fixtures.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

constexpr int sizeRatio = 1000;

std::string bigEndian16(uint16_t value) {
    return {static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string littleEndian16(uint16_t value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8)};
}

std::string littleEndian32(uint32_t value) {
    return littleEndian16(static_cast<uint16_t>(value)) +
           littleEndian16(static_cast<uint16_t>(value >> 16));
}

// A JPEG marker segment: the marker, then a big-endian length that counts itself.
std::string segment(unsigned char marker, const std::string& payload) {
    return std::string{'\xff', static_cast<char>(marker)} +
           bigEndian16(static_cast<uint16_t>(payload.size() + 2)) + payload;
}

// A baseline JPEG of one grey channel, every 8x8 block mid grey. Both Huffman tables hold a
// single one-bit code "0": for a DC difference of zero and for end-of-block. Each block then
// takes two zero bits, and the scan is width * height / 256 zero bytes.
std::string greyJpeg(uint16_t width, uint16_t height) {
    const std::string quantisation = std::string(1, '\0') + std::string(64, '\1');
    const std::string frame = std::string(1, '\x08') + bigEndian16(height) + bigEndian16(width) +
                              std::string{'\x01', '\x01', '\x11', '\x00'};
    const std::string oneCode = std::string(1, '\x01') + std::string(15, '\0') + '\0';
    const std::string scan{'\x01', '\x01', '\x00', '\x00', '\x3f', '\x00'};
    const std::size_t blocks = (width / 8u) * (height / 8u);
    return std::string{'\xff', '\xd8'} + segment(0xdb, quantisation) + segment(0xc0, frame) +
           segment(0xc4, '\x00' + oneCode) + segment(0xc4, '\x10' + oneCode) + segment(0xda, scan) +
           std::string(blocks / 4, '\0') + std::string{'\xff', '\xd9'};
}

// An uncompressed little-endian TIFF of one grey channel in a single strip.
std::string greyTiff(uint16_t width, uint16_t height) {
    constexpr uint16_t shortType = 3;
    constexpr uint16_t longType = 4;
    const auto entry = [](uint16_t tag, uint16_t type, uint32_t value) {
        const std::string field =
            type == shortType ? littleEndian16(static_cast<uint16_t>(value)) + littleEndian16(0)
                              : littleEndian32(value);
        return littleEndian16(tag) + littleEndian16(type) + littleEndian32(1) + field;
    };
    constexpr uint16_t entries = 9;
    const uint32_t stripOffset = 8 + 2 + entries * 12 + 4;
    const uint32_t stripBytes = uint32_t{width} * height;
    const std::string directory =
        littleEndian16(entries) + entry(256, shortType, width) + entry(257, shortType, height) +
        entry(258, shortType, 8) + entry(259, shortType, 1) + entry(262, shortType, 1) +
        entry(273, longType, stripOffset) + entry(277, shortType, 1) +
        entry(278, shortType, height) + entry(279, longType, stripBytes) + littleEndian32(0);
    return std::string("II*\0", 4) + littleEndian32(8) + directory +
           std::string(stripBytes, '\x80');
}

void addExif(const std::string& path) {
    std::unique_ptr<Exiv2::Image> image = openImage(std::make_unique<Exiv2::FileIo>(path));
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    for (const Exiv2::Exifdatum& entry : fixtures::canonExif()) {
        exif.add(entry);
    }
    image->writeMetadata();
}

std::uintmax_t writePhoto(const std::string& path, const std::string& bytes) {
    fixtures::writeFileBytes(path, bytes);
    addExif(path);
    return std::filesystem::file_size(path);
}

// How many rows of `rowBytes` bytes of image data make a photo about `sizeRatio` times as
// large as the small one.
uint16_t rowsFor(std::uintmax_t smallSize, std::uintmax_t rowBytes) {
    return static_cast<uint16_t>(smallSize * sizeRatio / rowBytes);
}

} // namespace

namespace photosets {

void writeBenchPhotos(const std::string& folder, std::ostream& report) {
    // JPEG: a row of blocks 4096 pixels wide is 512 blocks, 128 bytes of scan.
    const std::uintmax_t smallJpeg = writePhoto(folder + "/small.jpg", greyJpeg(64, 64));
    const std::uintmax_t largeJpeg = writePhoto(
        folder + "/large.jpg", greyJpeg(4096, static_cast<uint16_t>(rowsFor(smallJpeg, 128) * 8)));
    // TIFF: a row 1024 pixels wide is 1024 bytes of strip.
    const std::uintmax_t smallTiff = writePhoto(folder + "/small.tif", greyTiff(16, 16));
    const std::uintmax_t largeTiff =
        writePhoto(folder + "/large.tif", greyTiff(1024, rowsFor(smallTiff, 1024)));
    report << "small.jpg " << smallJpeg << "\nlarge.jpg " << largeJpeg << "\nsmall.tif "
           << smallTiff << "\nlarge.tif " << largeTiff << "\n";
}

} // namespace photosets
