#include "compose.h"

#include <exiv2/basicio.hpp>
#include <exiv2/bmffimage.hpp>
#include <exiv2/error.hpp>

#include <cctype>
#include <locale>
#include <sstream>

namespace {

struct PatternItem {
    char letter;       // upper case; the lower-case letter is accepted too
    const char* key;   // the Exif entry behind the item
    const char* label; // written before the value
};

constexpr PatternItem itemTable[] = {
    {'M', "Exif.Image.Model", ""},        {'I', "Exif.Photo.ISOSpeedRatings", "ISO "},
    {'E', "Exif.Photo.ExposureTime", ""}, {'L', "Exif.Photo.FocalLength", ""},
    {'F', "Exif.Photo.FNumber", ""},
};

const PatternItem& findItem(char letter) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (const PatternItem& item : itemTable) {
        if (item.letter == upper) {
            return item;
        }
    }
    throw Exiv2::Error(Exiv2::kerErrorMessage, "Invalin character in pattern.");
}

// The library's image handles are std::auto_ptr in the 0.27 line; they are taken over into
// std::unique_ptr right here so that the rest of the program never names the deprecated type.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::unique_ptr<Exiv2::Image> openImageFile(const std::string& path) {
    // A file I/O object, not the factory's path overload: that one would read standard input
    // for "-", decode "data:" URIs and fetch "http://" addresses, and the argument is always
    // a local file.
    Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(path));
    std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(io).release());
    if (!image) {
        throw Exiv2::Error(Exiv2::kerFileContainsUnknownImageType, path);
    }
    return image;
}
#pragma GCC diagnostic pop

} // namespace

std::unique_ptr<Exiv2::Image> openExif(const TextField& file) {
    // HEIF, AVIF and CR3 photos are read only when the BMFF reader is switched on.
    Exiv2::enableBMFF(true);

    std::unique_ptr<Exiv2::Image> image = openImageFile(file.c_str());
    image->readMetadata();
    if (image->exifData().empty()) {
        throw Exiv2::Error(Exiv2::kerErrorMessage,
                           std::string(file.c_str()) + ": No Exif data found in the file");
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
    // Subscripting adds an empty entry for an absent key; writing it raises "Value not set".
    exifData[item.key].write(stream, nullptr);
    return stream.str();
}

void composeText(const RunSettings& settings, Exiv2::ExifData& exifData, TextField& outputText) {
    outputText.append(settings.pre.c_str());
    const std::size_t letters = settings.pat.size();
    for (std::size_t i = 0; i < letters; ++i) {
        outputText.append(renderItem(settings.pat.c_str()[i], exifData).c_str());
        if (i + 1 < letters) {
            outputText.append(" ");
            outputText.append(settings.sep.c_str());
            outputText.append(" ");
        }
    }
    outputText.append(settings.post.c_str());
}
