#pragma once

#include <string>

// `text` as D-Bus can carry it: valid UTF-8, with U+FFFD in place of each byte that does not
// belong to a well-formed sequence. Exif entries and file names are bytes, not always UTF-8.
std::string validUtf8(const std::string& text);
