// The read fuzzer's seeds: small photos of every type the library can write Exif data into,
// each carrying the five shooting entries, and the headers of a few movies.
#include "photo_sets.h"

#include "exiv2_release.h"
#include "fixtures.h"

#include <exiv2/cr2image.hpp>
#include <exiv2/exiv2.hpp>
#include <exiv2/jp2image.hpp>
#include <exiv2/orfimage.hpp>
#include <exiv2/pgfimage.hpp>
#include <exiv2/xmpsidecar.hpp>

#include <iostream>
#include <string>

namespace {

struct SeedType {
    ImageTypeId imageType;
    const char* fileName;
};

// The types for which the library starts a new, empty image of its own.
constexpr SeedType creatableTypes[] = {
    {Exiv2::ImageType::exv, "seed.exv"}, {Exiv2::ImageType::png, "seed.png"},
    {Exiv2::ImageType::jp2, "seed.jp2"}, {Exiv2::ImageType::pgf, "seed.pgf"},
    {Exiv2::ImageType::xmp, "seed.xmp"},
};

// An 8x8 grey Photoshop picture without resources: header, empty colour mode, resource and
// layer sections, then raw image data. The library's type probes need a file of a realistic
// size: it does not recognise a 1x1 picture.
std::string blankPsd() {
    const char header[] = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, // signature, version
                           0,   1,   0,   0,   0, 8, 0, 0, 0, 8,       // channels, height, width
                           0,   8,   0,   1,                           // depth, grey mode
                           0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, // three empty sections
                           0,   0};                                    // raw image data
    return std::string(header, sizeof header) + std::string(64, '\x80');
}

void writeExifInto(std::unique_ptr<Exiv2::Image> image, const Exiv2::ExifData& exif) {
    image->setExifData(exif);
    image->writeMetadata();
}

bool writeSeed(const std::string& folder, const SeedType& type, const Exiv2::ExifData& exif) {
    const std::string path = folder + "/" + type.fileName;
    try {
        writeExifInto(createImage(type.imageType, path), exif);
        return true;
    } catch (const LibraryError& error) {
        std::cerr << path << ": " << error.what() << "\n";
        return false;
    }
}

// A TIFF file is the very structure that an Exif block holds: a header and its directories.
void writeTiffSeed(const std::string& folder, const Exiv2::ExifData& exif) {
    fixtures::writeFileBytes(folder + "/seed.tif", fixtures::encodeExif(exif, Exiv2::littleEndian));
}

// Canon CR2 and Olympus ORF raw files are TIFF structures with a header of their own; their
// parsers write a new one when given no original. The entries are taken by value: newer
// releases of the library sort them while they encode them.
template <typename RawParser> void writeRawSeed(const std::string& path, Exiv2::ExifData exif) {
    Exiv2::MemIo io;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    RawParser::encode(io, nullptr, 0, Exiv2::littleEndian, exif, iptc, xmp);
    std::string raw(io.size(), '\0');
    io.seek(0, Exiv2::BasicIo::beg);
    io.read(reinterpret_cast<Exiv2::byte*>(raw.data()), raw.size());
    fixtures::writeFileBytes(path, raw);
}

void writePsdSeed(const std::string& folder, const Exiv2::ExifData& exif) {
    const std::string path = folder + "/seed.psd";
    fixtures::writeFileBytes(path, blankPsd());
    writeExifInto(openImage(std::make_unique<Exiv2::FileIo>(path)), exif);
}

} // namespace

namespace photosets {

void writeSeedPhotos(const std::string& folder, std::ostream& report) {
    const Exiv2::ExifData exif = fixtures::canonExif();
    fixtures::makeFixtureJpeg(folder + "/seed.jpg", exif);
    fixtures::makeFixtureHeic(folder + "/seed.heic", exif);
    writeTiffSeed(folder, exif);
    writePsdSeed(folder, exif);
    writeRawSeed<Exiv2::Cr2Parser>(folder + "/seed.cr2", exif);
    writeRawSeed<Exiv2::OrfParser>(folder + "/seed.orf", exif);
    fixtures::makeFixtureJxl(folder + "/seed.jxl", exif);
    // Movies, which a run refuses before reading; from these the fuzzer finds the edges
    // between the containers that photos share with movies.
    fixtures::makeVideoHeader(folder + "/seed.mp4", fixtures::VideoContainer::Mp4);
    fixtures::makeVideoHeader(folder + "/seed.avi", fixtures::VideoContainer::Avi);
    fixtures::makeVideoHeader(folder + "/seed.mkv", fixtures::VideoContainer::Matroska);
    int written = 10;
    for (const SeedType& type : creatableTypes) {
        written += writeSeed(folder, type, exif) ? 1 : 0;
    }
    report << written << " seed photos in " << folder << "\n";
}

} // namespace photosets
