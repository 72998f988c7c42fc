#pragma once

// What differs between the two release lines of Exiv2 that shotnote builds against: 0.27
// (Debian 12) and 0.28 (Debian 13, Homebrew, vcpkg). The library's own version macro decides,
// here and nowhere else; the rest of the program names only what this header offers.
#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if EXIV2_TEST_VERSION(0, 28, 0)

// 0.28: one error class, a std::exception with codes of an enum class, and std::unique_ptr
// handles. BMFF photos (HEIF, AVIF, CR3, JPEG XL) are read whenever the build has the reader.
using LibraryError = Exiv2::Error;
using ImageTypeId = Exiv2::ImageType;

inline bool isValueNotSet(const LibraryError& error) {
    return error.code() == Exiv2::ErrorCode::kerValueNotSet;
}

// The error of a free text: its message is exactly the text.
[[noreturn]] inline void raiseLibraryError(const std::string& message) {
    throw Exiv2::Error(Exiv2::ErrorCode::kerErrorMessage, message);
}

inline void enableBmffReader() {}

// Whether the library would hand the file behind `io`, of the type it found, to one of its
// video readers (QuickTime and MP4, AVI, Matroska and WebM, ASF and WMV).
inline bool isVideo(ImageTypeId type, Exiv2::BasicIo&) {
    return type == Exiv2::ImageType::qtime || type == Exiv2::ImageType::riff ||
           type == Exiv2::ImageType::asf || type == Exiv2::ImageType::mkv;
}

// The image behind `io`, of the type its content shows. Raises the library's error when the
// file cannot be opened or its type is not one the library knows.
inline std::unique_ptr<Exiv2::Image> openImage(std::unique_ptr<Exiv2::BasicIo> io) {
    const std::string path = io->path();
    std::unique_ptr<Exiv2::Image> image = Exiv2::ImageFactory::open(std::move(io));
    if (!image) {
        throw Exiv2::Error(Exiv2::ErrorCode::kerFileContainsUnknownImageType, path);
    }
    return image;
}

inline std::unique_ptr<Exiv2::Image> createImage(ImageTypeId type, const std::string& path) {
    return Exiv2::ImageFactory::create(type, path);
}

inline std::unique_ptr<Exiv2::Value> createValue(Exiv2::TypeId type) {
    return Exiv2::Value::create(type);
}

// The bytes of an entry's data area: the block that an offset entry points to, which the
// library keeps with the entry.
inline std::vector<Exiv2::byte> dataAreaOf(const Exiv2::Exifdatum& entry) {
    const Exiv2::DataBuf area = entry.dataArea();
    return std::vector<Exiv2::byte>(area.c_data(), area.c_data() + area.size());
}

inline long long numberOf(const Exiv2::Exifdatum& entry) {
    return entry.toInt64();
}

#else

// 0.27: the error classes derive from Exiv2::AnyError, codes are a plain enum, image types are
// int constants, and handles are std::auto_ptr, taken over into std::unique_ptr right here so
// that no other file names the deprecated type.
using LibraryError = Exiv2::AnyError;
using ImageTypeId = int;

inline bool isValueNotSet(const LibraryError& error) {
    return error.code() == Exiv2::kerValueNotSet;
}

[[noreturn]] inline void raiseLibraryError(const std::string& message) {
    throw Exiv2::Error(Exiv2::kerErrorMessage, message);
}

// HEIF, AVIF and CR3 photos are read only when the BMFF reader is switched on; otherwise the
// library takes such a file for a QuickTime video.
inline void enableBmffReader() {
    Exiv2::enableBMFF(true);
}

// The 0.27 line takes every file that starts with an ftyp box for a BMFF photo: MP4, M4V and
// 3GP movies too, which the 0.28 line hands to its QuickTime reader. Such a file is a photo
// only when one of its brands names an image format: HEIF and HEIC, AVIF, Canon's CR3, or a
// JPEG XL container, which starts with a signature box of its own.
inline bool brandsNameAPhoto(Exiv2::BasicIo& io) {
    static const char* const photoBrands[] = {"mif1", "mif2", "msf1", "miaf", "heic", "heix",
                                              "heim", "heis", "hevc", "hevx", "hevm", "hevs",
                                              "avif", "avis", "avio", "crx ", "jxl "};
    if (io.open() != 0) {
        return false;
    }
    Exiv2::byte box[64] = {};
    const long read = io.read(box, sizeof box);
    io.close();
    if (read < 16 || std::memcmp(box + 4, "JXL ", 4) == 0) {
        return read >= 16;
    }
    // The ftyp box: its size, its type, the major brand, a version, then compatible brands.
    const long boxSize = long{box[0]} << 24 | long{box[1]} << 16 | long{box[2]} << 8 | box[3];
    const long end = std::min(boxSize, read);
    for (long offset = 8; offset + 4 <= end; offset += offset == 8 ? 8 : 4) {
        for (const char* brand : photoBrands) {
            if (std::memcmp(box + offset, brand, 4) == 0) {
                return true;
            }
        }
    }
    return false;
}

// The line's video readers, where the build has them, report these types. They are spelled out
// because the headers that name them (quicktimevideo.hpp and the like) do not compile on their
// own in this line.
inline bool isVideo([[maybe_unused]] ImageTypeId type, [[maybe_unused]] Exiv2::BasicIo& io) {
#ifdef EXV_ENABLE_VIDEO
    constexpr ImageTypeId riff = 20, mkv = 21, qtime = 22, asf = 24;
    if (type == qtime || type == riff || type == asf || type == mkv) {
        return true;
    }
#endif
    return type == Exiv2::ImageType::bmff && !brandsNameAPhoto(io);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
inline std::unique_ptr<Exiv2::Image> openImage(std::unique_ptr<Exiv2::BasicIo> io) {
    const std::string path = io->path();
    std::unique_ptr<Exiv2::Image> image(
        Exiv2::ImageFactory::open(Exiv2::BasicIo::AutoPtr(io.release())).release());
    if (!image) {
        throw Exiv2::Error(Exiv2::kerFileContainsUnknownImageType, path);
    }
    return image;
}

inline std::unique_ptr<Exiv2::Image> createImage(ImageTypeId type, const std::string& path) {
    return std::unique_ptr<Exiv2::Image>(Exiv2::ImageFactory::create(type, path).release());
}

inline std::unique_ptr<Exiv2::Value> createValue(Exiv2::TypeId type) {
    return std::unique_ptr<Exiv2::Value>(Exiv2::Value::create(type).release());
}
#pragma GCC diagnostic pop

inline std::vector<Exiv2::byte> dataAreaOf(const Exiv2::Exifdatum& entry) {
    const Exiv2::DataBuf area = entry.dataArea();
    return std::vector<Exiv2::byte>(area.pData_, area.pData_ + area.size_);
}

inline long long numberOf(const Exiv2::Exifdatum& entry) {
    return entry.toLong();
}

#endif

// The type of the file behind `io`, from its first bytes, without reading any metadata.
inline ImageTypeId imageTypeOf(Exiv2::BasicIo& io) {
    return Exiv2::ImageFactory::getType(io);
}
