#pragma once

#include <string>

// The photos that the tables of cases run on, each written through the library when the case
// starts (fixtures.h), or taken from tests/data.
namespace testsupport {

enum class Photo {
    Canon,
    CanonPng,
    CanonXmpSidecar,
    CanonWithoutIso,
    CanonWithoutModel,
    // Another camera and other settings (fixtures::nikonExif).
    Nikon,
    // A phone's night shot, whose values all have fractions: a long exposure of 2.5 s, a
    // focal length of 6.9 mm and F1.9 (fixtures::longExposureExif).
    LongExposure,
    // The Canon frame under a model name with the characters that notification markup reads.
    MarkupModel,
    // The Canon frame under a model name that AppleScript would run, were it spliced into a
    // script's text.
    ScriptModel,
    JpegWithoutExif,
    Bmp,
    EmptyFile,
    TextFile,
    TinyTextFile,
    Missing,
    CutInsideExif,
    Mp4Movie,
    AviMovie,
    HeapCorruptingMovie, // crashed the 0.27 library's video reader
    LoopingMovie,        // made the 0.27 library's video reader loop forever
    // A PGF whose metadata image is an ASF movie, which the 0.27 library's video reader reads
    // in a loop that never ends.
    PgfWithLoopingMovieInside,
    // A Panasonic raw file whose preview is the looping movie: the library opens the preview as
    // an image of its own.
    RawWithLoopingMoviePreview,
};

// The model name of Photo::MarkupModel.
extern const char* const markupModel;
// The model name of Photo::ScriptModel.
extern const char* const scriptModel;

// Writes `kind` at `path`; a missing photo leaves nothing there.
void makePhoto(Photo kind, const std::string& path);

} // namespace testsupport
