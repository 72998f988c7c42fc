#pragma once

#include <exception>
#include <string>

// Why reading a photo's shooting data failed, as far as a user can do something about it. The
// error keeps the library's type and its message word for word: shotnote's error line, which
// scripts compare, stays as it is, and shotnote-notify explains the cause in its notification.

enum class ReadProblem {
    other,        // any other error of the library; its message says what
    missingEntry, // an Exif entry that the pattern asks for is not in the photo
    noExifData,   // the photo carries no Exif data at all
    movie,        // a video, or a photo that carries one
    notAPhoto,    // a file of no image type that the library knows
};

struct ReadFailureCause {
    ReadProblem problem = ReadProblem::other;
    // Of a missing entry: its pattern letter, the Exif key and what it holds, in words.
    char letter = '\0';
    std::string key;
    std::string name;
};

// The cause of an error raised while reading a photo; ReadProblem::other for one that says
// nothing more than its message.
ReadFailureCause readFailureCause(const std::exception& error);
