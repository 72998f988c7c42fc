#include "test_photos.h"

#include "fixtures.h"

namespace testsupport {

const char* const markupModel = "O'Brien <Pro> & \"Co\" \\ 1";
const char* const scriptModel = "Pro\\\" & (do shell script \"echo injected\") & \"";

void makePhoto(Photo kind, const std::string& path) {
    const Exiv2::ExifData canon = fixtures::canonExif();
    switch (kind) {
    case Photo::Canon:
        fixtures::makeFixtureJpeg(path, canon);
        break;
    case Photo::CanonPng:
        // Read through zlib in the library.
        fixtures::makeFixturePng(path, canon);
        break;
    case Photo::CanonXmpSidecar:
        // Read through expat in the library.
        fixtures::makeFixtureXmpSidecar(path, canon);
        break;
    case Photo::CanonWithoutIso:
        fixtures::makeFixtureJpeg(path, fixtures::withoutKey(canon, "Exif.Photo.ISOSpeedRatings"));
        break;
    case Photo::CanonWithoutModel:
        fixtures::makeFixtureJpeg(path, fixtures::withoutKey(canon, "Exif.Image.Model"));
        break;
    case Photo::Nikon:
        fixtures::makeFixtureJpeg(path, fixtures::nikonExif());
        break;
    case Photo::LongExposure:
        fixtures::makeFixtureJpeg(path, fixtures::longExposureExif());
        break;
    case Photo::MarkupModel: {
        Exiv2::ExifData markup = canon;
        markup["Exif.Image.Model"] = markupModel;
        fixtures::makeFixtureJpeg(path, markup);
        break;
    }
    case Photo::ScriptModel: {
        Exiv2::ExifData script = canon;
        script["Exif.Image.Model"] = scriptModel;
        fixtures::makeFixtureJpeg(path, script);
        break;
    }
    case Photo::JpegWithoutExif:
        fixtures::makeFixtureJpeg(path, Exiv2::ExifData());
        break;
    case Photo::Bmp:
        fixtures::makeFixtureBmp(path);
        break;
    case Photo::EmptyFile:
        fixtures::makeEmptyFile(path);
        break;
    case Photo::TextFile:
        fixtures::writeFileBytes(path, "not a picture, just a line of text\n");
        break;
    case Photo::TinyTextFile:
        // Shorter than the headers the library sniffs for.
        fixtures::writeFileBytes(path, "not a photo\n");
        break;
    case Photo::Missing:
        break;
    case Photo::CutInsideExif:
        fixtures::makeFixtureJpeg(path + ".whole", canon);
        fixtures::cutInsideExifBlock(path + ".whole", path);
        break;
    case Photo::Mp4Movie:
        fixtures::makeVideoHeader(path, fixtures::VideoContainer::Mp4);
        break;
    case Photo::AviMovie:
        fixtures::makeVideoHeader(path, fixtures::VideoContainer::Avi);
        break;
    case Photo::HeapCorruptingMovie:
        fixtures::writeFileBytes(path, fixtures::readFileBytes(std::string(TEST_DATA_DIR) +
                                                               "/quicktime-heap-corruption.mp4"));
        break;
    case Photo::LoopingMovie:
        fixtures::writeFileBytes(path, fixtures::readFileBytes(std::string(TEST_DATA_DIR) +
                                                               "/quicktime-endless-loop.mp4"));
        break;
    case Photo::PgfWithLoopingMovieInside:
        fixtures::writeFileBytes(
            path, fixtures::readFileBytes(std::string(TEST_DATA_DIR) + "/pgf-with-video-loop.pgf"));
        break;
    case Photo::RawWithLoopingMoviePreview:
        fixtures::makeRw2WithPreview(path, fixtures::readFileBytes(std::string(TEST_DATA_DIR) +
                                                                   "/quicktime-endless-loop.mp4"));
        break;
    }
}

} // namespace testsupport
