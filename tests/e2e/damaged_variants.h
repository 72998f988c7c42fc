#pragma once

#include <string>
#include <vector>

// Deterministic damage to a photo file: the same photo always gives the same variants, in the
// same order, each named after what was done to it.
namespace damage {

struct Variant {
    std::string name;
    // What was done, for all variants alike: "truncation", "inverted byte", or the field that
    // was overwritten, such as "IFD entry count".
    std::string family;
    std::string bytes;
};

// How the file around the Exif data is laid out, for finding its length fields.
enum class Container {
    Jpeg, // marker segments with 16-bit big-endian lengths
    Tiff, // the file is a TIFF structure itself
    Png,  // chunks with 32-bit big-endian lengths after the signature
    Bmff, // ISO base media boxes (HEIF, JPEG 2000) with 32-bit big-endian sizes
    Riff, // RIFF chunks (WebP) with 32-bit little-endian sizes
};

// Truncations and byte flips spread over the file, then every length, count and offset field
// of the container and of the embedded TIFF structure (the Exif block) overwritten with
// values that readers get wrong: zero, one, all bits set, one more or less than the truth,
// and offsets that lead back to the first IFD.
std::vector<Variant> damagedVariants(const std::string& photo, Container container);

} // namespace damage
