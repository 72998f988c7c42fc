// Writes the photos of the desktop entry's test into a folder, through the library:
//   canon.jpg     the Canon EOS 40D frame of the sample photo
//   nikon.jpg     another camera and other settings, to tell two photos' lines apart
//   no-exif.jpg   a JPEG without Exif data
#include "test_photos.h"

#include <exception>
#include <iostream>
#include <string>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "Usage: " << argv[0] << " folder\n";
        return 1;
    }
    const std::string folder = argv[1];
    try {
        testsupport::makePhoto(testsupport::Photo::Canon, folder + "/canon.jpg");
        testsupport::makePhoto(testsupport::Photo::Nikon, folder + "/nikon.jpg");
        testsupport::makePhoto(testsupport::Photo::JpegWithoutExif, folder + "/no-exif.jpg");
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
