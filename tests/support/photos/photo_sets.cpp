#include "photo_sets.h"

#include "fixtures.h"
#include "test_photos.h"

namespace photosets {

const std::vector<PhotoSet>& allPhotoSets() {
    static const std::vector<PhotoSet> sets = {
        {"tests",
         "the photos of the Windows tests and the desktop entry's test: canon.jpg, canon.png, "
         "canon.xmp, nikon.jpg, without-iso.jpg, without-exif.jpg, cut-inside-exif.jpg, "
         "movie.mp4, movie.avi",
         writeTestPhotos},
        {"fuzz-seeds",
         "a small photo of every type the library writes Exif data into, and movie "
         "headers: the read fuzzer's seeds",
         writeSeedPhotos},
        {"bench",
         "small.jpg, small.tif and their thousand-times-larger twins large.jpg and "
         "large.tif, with their sizes on standard output: the benchmark's photos",
         writeBenchPhotos},
        {"sample", "canon-eos-40d.jpg, the README's sample photo", writeSamplePhoto},
    };
    return sets;
}

void writeTestPhotos(const std::string& folder, std::ostream&) {
    using testsupport::Photo;
    const struct {
        Photo kind;
        const char* name;
    } photos[] = {
        {Photo::Canon, "canon.jpg"},
        {Photo::CanonPng, "canon.png"},
        {Photo::CanonXmpSidecar, "canon.xmp"},
        {Photo::Nikon, "nikon.jpg"},
        {Photo::CanonWithoutIso, "without-iso.jpg"},
        {Photo::JpegWithoutExif, "without-exif.jpg"},
        {Photo::CutInsideExif, "cut-inside-exif.jpg"},
        {Photo::Mp4Movie, "movie.mp4"},
        {Photo::AviMovie, "movie.avi"},
    };
    for (const auto& photo : photos) {
        testsupport::makePhoto(photo.kind, folder + "/" + photo.name);
    }
}

void writeSamplePhoto(const std::string& folder, std::ostream&) {
    // The library's own small blank JPEG with the five shooting entries of a Canon EOS 40D frame.
    testsupport::makePhoto(testsupport::Photo::Canon, folder + "/canon-eos-40d.jpg");
}

} // namespace photosets
