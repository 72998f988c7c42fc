// Writes the photos of the desktop notification tests into a folder, through the library:
//   canon.jpg     the Canon EOS 40D frame of the sample photo
//   nikon.jpg     another camera and other settings, to tell two photos' lines apart
//   markup.jpg    a camera model with the characters that notification markup reads
//   no-iso.jpg    the Canon frame without its ISO entry ("Value not set")
//   no-exif.jpg   a JPEG without Exif data
//   caf\xe9.jpg   the same under a Latin-1 file name, which is no valid UTF-8
#include "fixtures.h"

#include "exiv2_release.h"

#include <iostream>
#include <string>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "Usage: " << argv[0] << " folder\n";
        return 1;
    }
    const std::string folder = argv[1];
    try {
        fixtures::makeFixtureJpeg(folder + "/canon.jpg", fixtures::canonExif());

        Exiv2::ExifData nikon = fixtures::canonExif();
        nikon["Exif.Image.Model"] = "NIKON D850";
        nikon["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
        nikon["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
        nikon["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
        nikon["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
        fixtures::makeFixtureJpeg(folder + "/nikon.jpg", nikon);

        Exiv2::ExifData markup = fixtures::canonExif();
        markup["Exif.Image.Model"] = "O'Brien <Pro> & \"Co\" \\ 1";
        fixtures::makeFixtureJpeg(folder + "/markup.jpg", markup);

        fixtures::makeFixtureJpeg(
            folder + "/no-iso.jpg",
            fixtures::withoutKey(fixtures::canonExif(), "Exif.Photo.ISOSpeedRatings"));
        fixtures::makeFixtureJpeg(folder + "/no-exif.jpg", Exiv2::ExifData());
        fixtures::makeFixtureJpeg(folder + "/caf\xe9.jpg", Exiv2::ExifData());
    } catch (const LibraryError& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
