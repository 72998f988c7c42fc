#include "compose.h"

#include "exiv2_release.h"
#include "read_failure.h"
#include "video_check.h"

#include <cctype>
#include <locale>
#include <sstream>

namespace {

struct PatternItem {
    char letter;       // upper case; the lower-case letter is accepted too
    const char* key;   // the Exif entry behind the item
    const char* label; // written before the value
    const char* name;  // what the entry holds, for a user told that a photo lacks it
};

constexpr PatternItem itemTable[] = {
    {'M', "Exif.Image.Model", "", "camera model"},
    {'I', "Exif.Photo.ISOSpeedRatings", "ISO ", "ISO speed"},
    {'E', "Exif.Photo.ExposureTime", "", "exposure time"},
    {'L', "Exif.Photo.FocalLength", "", "focal length"},
    {'F', "Exif.Photo.FNumber", "", "f-number"},
};

const PatternItem& findItem(char letter) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (const PatternItem& item : itemTable) {
        if (item.letter == upper) {
            return item;
        }
    }
    // Misspelt since the tool's first release, and kept so: scripts compare the error line word
    // for word, and a corrected spelling would break them without a word of warning.
    raiseLibraryError("Invalin character in pattern.");
}

std::unique_ptr<Exiv2::Image> openImageFile(const std::string& path) {
    // A file I/O object, not the factory's path overload: that one would read standard input
    // for "-", decode "data:" URIs and fetch "http://" addresses, and the argument is always
    // a local file.
    std::unique_ptr<Exiv2::BasicIo> io = std::make_unique<Exiv2::FileIo>(path);
    refuseVideo(*io, path);
    return openImage(std::move(io));
}

} // namespace

std::unique_ptr<Exiv2::Image> openExif(const std::string& file) {
    enableBmffReader();

    std::unique_ptr<Exiv2::Image> image = openImageFile(file);
    image->readMetadata();
    if (image->exifData().empty()) {
        raiseReadFailure({ReadProblem::noExifData, '\0', "", ""},
                         file + ": No Exif data found in the file");
    }
    return image;
}

std::string renderItem(char letter, Exiv2::ExifData& exifData) {
    const PatternItem& item = findItem(letter);

    // A fresh stream per item: the library's printers set precision and fixed notation, and
    // none of that may carry over to the next item.
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << item.label;
    // Subscripting adds an empty entry for an absent key, and writing that entry fails. Newer
    // releases of the library name the key in that message; the line's own wording stays, and
    // the entry travels with the error for the notification to name.
    try {
        exifData[item.key].write(stream, nullptr);
    } catch (const LibraryError& error) {
        if (isValueNotSet(error)) {
            raiseReadFailure({ReadProblem::missingEntry, item.letter, item.key, item.name},
                             "Value not set");
        }
        throw;
    }
    return stream.str();
}

void composeText(const RunSettings& settings, Exiv2::ExifData& exifData, TextField& outputText) {
    outputText.append(settings.pre);
    const std::size_t letters = settings.pat.size();
    for (std::size_t i = 0; i < letters; ++i) {
        outputText.append(renderItem(settings.pat.c_str()[i], exifData).c_str());
        if (i + 1 < letters) {
            outputText.append(" ");
            outputText.append(settings.sep);
            outputText.append(" ");
        }
    }
    outputText.append(settings.post);
}
