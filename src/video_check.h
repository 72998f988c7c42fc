#pragma once

#include <exiv2/basicio.hpp>

#include <string>

// The library's video readers are kept away from every file: shotnote reads photos, and those
// readers have corrupted memory and looped for ever on damaged or crafted movies. Some photo
// formats carry an image inside them that the library opens as a file of its own, whatever its
// type: the metadata image of a PGF and the preview of a Panasonic RW2. A movie there would
// reach the video readers just the same, so those are looked into as well. Should a check miss
// a way in, the read's time budget still ends the run (guarded_run.h).

// Raises the library's error when the file behind `io`, named `path`, is a video, or carries
// one where the library would open an image inside it.
void refuseVideo(Exiv2::BasicIo& io, const std::string& path);
