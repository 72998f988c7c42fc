// Writes small photos of every type the library can write Exif data into, each carrying the
// five shooting entries, as seeds for the read fuzzer: make_seed_photos <folder>.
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
    int imageType;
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

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void writeExifInto(Exiv2::Image::AutoPtr image, const Exiv2::ExifData& exif) {
    image->setExifData(exif);
    image->writeMetadata();
}

bool writeSeed(const std::string& folder, const SeedType& type, const Exiv2::ExifData& exif) {
    const std::string path = folder + "/" + type.fileName;
    try {
        writeExifInto(Exiv2::ImageFactory::create(type.imageType, path), exif);
        return true;
    } catch (const Exiv2::AnyError& error) {
        std::cerr << path << ": " << error.what() << "\n";
        return false;
    }
}

// A TIFF file is the very structure that an Exif block holds: a header and its directories.
void writeTiffSeed(const std::string& folder, const Exiv2::ExifData& exif) {
    Exiv2::Blob tiff;
    Exiv2::ExifParser::encode(tiff, Exiv2::littleEndian, exif);
    fixtures::writeFileBytes(folder + "/seed.tif",
                             std::string(reinterpret_cast<const char*>(tiff.data()), tiff.size()));
}

// Canon CR2 and Olympus ORF raw files are TIFF structures with a header of their own; their
// parsers write a new one when given no original.
template <typename RawParser>
void writeRawSeed(const std::string& path, const Exiv2::ExifData& exif) {
    Exiv2::MemIo io;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    RawParser::encode(io, nullptr, 0, Exiv2::littleEndian, exif, iptc, xmp);
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf raw = io.read(io.size());
    fixtures::writeFileBytes(path, std::string(reinterpret_cast<const char*>(raw.pData_),
                                               static_cast<std::size_t>(raw.size_)));
}

void writePsdSeed(const std::string& folder, const Exiv2::ExifData& exif) {
    const std::string path = folder + "/seed.psd";
    fixtures::writeFileBytes(path, blankPsd());
    writeExifInto(Exiv2::ImageFactory::open(path), exif);
}
#pragma GCC diagnostic pop

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: make_seed_photos <folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    const Exiv2::ExifData exif = fixtures::canonExif();
    try {
        fixtures::makeFixtureJpeg(folder + "/seed.jpg", exif);
        fixtures::makeFixtureHeic(folder + "/seed.heic", exif);
        writeTiffSeed(folder, exif);
        writePsdSeed(folder, exif);
        writeRawSeed<Exiv2::Cr2Parser>(folder + "/seed.cr2", exif);
        writeRawSeed<Exiv2::OrfParser>(folder + "/seed.orf", exif);
    } catch (const Exiv2::AnyError& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    int written = 6;
    for (const SeedType& type : creatableTypes) {
        written += writeSeed(folder, type, exif) ? 1 : 0;
    }
    std::cout << written << " seed photos in " << folder << "\n";
    return 0;
}
