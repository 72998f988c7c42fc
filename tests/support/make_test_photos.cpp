// Writes the photos that the tests of the Windows program run it on into a folder, through the
// library on the build machine: the Windows program itself is run under Wine, which reads them
// from the same file system.
#include "fixtures.h"

#include "exiv2_release.h"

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
        const Exiv2::ExifData canon = fixtures::canonExif();
        fixtures::makeFixtureJpeg(folder + "/canon.jpg", canon);
        // Read through zlib and expat in the library.
        fixtures::makeFixturePng(folder + "/canon.png", canon);
        fixtures::makeFixtureXmpSidecar(folder + "/canon.xmp", canon);
        fixtures::makeFixtureJpeg(folder + "/without-iso.jpg",
                                  fixtures::withoutKey(canon, "Exif.Photo.ISOSpeedRatings"));
        fixtures::makeFixtureJpeg(folder + "/without-exif.jpg", Exiv2::ExifData());
        fixtures::makeFixtureJpeg(folder + "/nikon.jpg", fixtures::nikonExif());
        fixtures::cutInsideExifBlock(folder + "/canon.jpg", folder + "/cut-inside-exif.jpg");
        fixtures::makeVideoHeader(folder + "/movie.mp4", fixtures::VideoContainer::Mp4);
        fixtures::makeVideoHeader(folder + "/movie.avi", fixtures::VideoContainer::Avi);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
