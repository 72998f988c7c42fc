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

inline bool isUnknownImageType(const LibraryError& error) {
    return error.code() == Exiv2::ErrorCode::kerFileContainsUnknownImageType;
}

// The code of an error whose message is exactly its text.
constexpr Exiv2::ErrorCode freeTextErrorCode = Exiv2::ErrorCode::kerErrorMessage;

// The error of a free text: its message is exactly the text.
[[noreturn]] inline void raiseLibraryError(const std::string& message) {
    throw Exiv2::Error(Exiv2::ErrorCode::kerErrorMessage, message);
}

inline void enableBmffReader() {}

// Whether the library would hand a file of the type it found to one of its video readers
// (QuickTime and MP4, AVI, Matroska and WebM, ASF and WMV). The type alone tells.
template <typename ReadHead> bool isVideo(ImageTypeId type, ReadHead&&) {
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

// The bytes that one of the library's buffers holds.
inline std::vector<Exiv2::byte> bytesOf(const Exiv2::DataBuf& buffer) {
    return std::vector<Exiv2::byte>(buffer.c_data(), buffer.c_data() + buffer.size());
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

inline bool isUnknownImageType(const LibraryError& error) {
    return error.code() == Exiv2::kerFileContainsUnknownImageType;
}

constexpr Exiv2::ErrorCode freeTextErrorCode = Exiv2::kerErrorMessage;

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
inline bool brandsNameAPhoto(const Exiv2::byte* head, std::size_t size) {
    static const char* const photoBrands[] = {"mif1", "mif2", "msf1", "miaf", "heic", "heix",
                                              "heim", "heis", "hevc", "hevx", "hevm", "hevs",
                                              "avif", "avis", "avio", "crx ", "jxl "};
    if (size < 16 || std::memcmp(head + 4, "JXL ", 4) == 0) {
        return size >= 16;
    }
    // The ftyp box: its size, its type, the major brand, a version, then compatible brands.
    const std::size_t boxSize = std::size_t{head[0]} << 24 | std::size_t{head[1]} << 16 |
                                std::size_t{head[2]} << 8 | head[3];
    const std::size_t end = std::min(boxSize, size);
    for (std::size_t offset = 8; offset + 4 <= end; offset += offset == 8 ? 8 : 4) {
        for (const char* brand : photoBrands) {
            if (std::memcmp(head + offset, brand, 4) == 0) {
                return true;
            }
        }
    }
    return false;
}

// The line's video readers, where the build has them, report these types. They are spelled out
// because the headers that name them (quicktimevideo.hpp and the like) do not compile on their
// own in this line. Only for a BMFF file is `readHead` called, for the file's first bytes, in
// which its brands stand.
template <typename ReadHead> bool isVideo(ImageTypeId type, ReadHead&& readHead) {
#ifdef EXV_ENABLE_VIDEO
    constexpr ImageTypeId riff = 20, mkv = 21, qtime = 22, asf = 24;
    if (type == qtime || type == riff || type == asf || type == mkv) {
        return true;
    }
#endif
    if (type != Exiv2::ImageType::bmff) {
        return false;
    }
    const std::vector<Exiv2::byte> head = readHead();
    return !brandsNameAPhoto(head.data(), head.size());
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

inline std::vector<Exiv2::byte> bytesOf(const Exiv2::DataBuf& buffer) {
    return std::vector<Exiv2::byte>(buffer.pData_, buffer.pData_ + buffer.size_);
}

inline long long numberOf(const Exiv2::Exifdatum& entry) {
    return entry.toLong();
}

#endif

// The type of the file behind `io`, from its first bytes, without reading any metadata.
inline ImageTypeId imageTypeOf(Exiv2::BasicIo& io) {
    return Exiv2::ImageFactory::getType(io);
}

// The type of the `size` bytes at `data`, as of a file that holds them.
inline ImageTypeId imageTypeOf(const Exiv2::byte* data, std::size_t size) {
    return Exiv2::ImageFactory::getType(data, static_cast<long>(size));
}
