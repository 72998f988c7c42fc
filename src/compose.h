#pragma once

#include "run_settings.h"
#include "text_field.h"

#include <exiv2/exif.hpp>
#include <exiv2/image.hpp>

#include <memory>
#include <string>

// Opens the photo at `file` for reading and reads its metadata. The Exif data belongs to the
// returned image. Raises the library's error when the photo cannot be opened or read, is a
// video, or holds no Exif data.
std::unique_ptr<Exiv2::Image> openExif(const std::string& file);

// Writes `pre`, one item per pattern letter joined by the separator, and `post` into
// `outputText`. Raises the library's error for a letter that names no item and for an
// Exif entry without a value.
void composeText(const RunSettings& settings, Exiv2::ExifData& exifData, TextField& outputText);

// The item text of one pattern letter: the library's interpreted value of its Exif entry.
std::string renderItem(char letter, Exiv2::ExifData& exifData);
