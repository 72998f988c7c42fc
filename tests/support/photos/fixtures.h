#pragma once

#include <exiv2/exif.hpp>

#include <string>

// Photos for the tests, written through the library itself at test time.
namespace fixtures {

// The five shooting entries of a Canon EOS 40D frame: 1/160 s at F7.1, 135 mm, ISO 100.
Exiv2::ExifData canonExif();
// Another camera and other settings, to tell two photos' lines apart: 1/250 s at F8, 50 mm,
// ISO 400.
Exiv2::ExifData nikonExif();
// A phone's night shot: every value but the model has a fraction.
Exiv2::ExifData longExposureExif();
Exiv2::ExifData withoutKey(Exiv2::ExifData exif, const std::string& key);

// The TIFF structure that the library encodes from `exif`: what an Exif block holds.
std::string encodeExif(Exiv2::ExifData exif, Exiv2::ByteOrder byteOrder);

// A small JPEG carrying `exif`; an empty `exif` gives a JPEG without Exif.
void makeFixtureJpeg(const std::string& path, const Exiv2::ExifData& exif);
// A HEIF container (as phones write HEIC photos) whose only item is an Exif block with `exif`.
void makeFixtureHeic(const std::string& path, const Exiv2::ExifData& exif);
// The same container under another major brand of the family: "avif", or Canon's "crx ".
void makeFixtureHeif(const std::string& path, const Exiv2::ExifData& exif,
                     const std::string& brand);
// A JPEG XL container: its signature box, the file type, an Exif box and a stub codestream.
void makeFixtureJxl(const std::string& path, const Exiv2::ExifData& exif);

// Movies, which the program refuses to read.
enum class VideoContainer { Mp4, M4v, ThreeGp, QuickTime, Avi, Matroska, WebM, Asf };
// The first kilobyte of a movie: the headers by which a reader tells the container apart, then
// zero bytes.
void makeVideoHeader(const std::string& path, VideoContainer container);
// A Panasonic RW2 raw file whose only entry is its embedded preview image, `preview`. The
// library cannot write RW2 files, so its few bytes are laid out here.
void makeRw2WithPreview(const std::string& path, const std::string& preview);
// A TIFF file that is nothing but the Exif structure the library encodes from `exif`.
void makeFixtureTiff(const std::string& path, const Exiv2::ExifData& exif);
// A 1x1 PNG, JPEG 2000 and lossless WebP picture, with `exif` written into each by the library.
void makeFixturePng(const std::string& path, const Exiv2::ExifData& exif);
void makeFixtureJp2(const std::string& path, const Exiv2::ExifData& exif);
// An XMP sidecar: the library writes `exif` as the XMP properties it converts the entries to.
void makeFixtureXmpSidecar(const std::string& path, const Exiv2::ExifData& exif);
void makeFixtureWebp(const std::string& path, const Exiv2::ExifData& exif);
// A 1x1 BMP: the library recognises it but reads no Exif from BMP files.
void makeFixtureBmp(const std::string& path);
void makeEmptyFile(const std::string& path);
// A FIFO that no program ever writes to: opening it to read waits for ever.
void makeNeverWrittenFifo(const std::string& path);
// A copy of a JPEG that ends in the middle of its Exif (APP1) segment.
void cutInsideExifBlock(const std::string& jpegPath, const std::string& outPath);

std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path(const std::string& name) const { return root_ + "/" + name; }
    const std::string& root() const { return root_; }

private:
    std::string root_;
};

} // namespace fixtures
