// Stands in for the few functions of macOS's CoreFoundation that shotnote-notify's macOS layer
// opens (src/platform/macos/user_languages_macos.cpp), in its tests on Linux: the user's
// preferred languages are those that COREFOUNDATION_STANDIN_LANGUAGES lists, such as
// "de-CH,en-US", none where it is not set. An array is a list of strings, a string one string.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct StandInArray {
    std::vector<std::string> strings;
};

} // namespace

extern "C" {

const void* CFLocaleCopyPreferredLanguages() {
    auto* array = new StandInArray;
    const char* const listed = std::getenv("COREFOUNDATION_STANDIN_LANGUAGES");
    std::string tag;
    for (const char* letter = listed != nullptr ? listed : ""; *letter != '\0'; ++letter) {
        if (*letter == ',') {
            array->strings.push_back(tag);
            tag.clear();
        } else {
            tag += *letter;
        }
    }
    if (!tag.empty()) {
        array->strings.push_back(tag);
    }
    return array;
}

long CFArrayGetCount(const void* array) {
    return static_cast<long>(static_cast<const StandInArray*>(array)->strings.size());
}

const void* CFArrayGetValueAtIndex(const void* array, long index) {
    return &static_cast<const StandInArray*>(array)->strings.at(static_cast<std::size_t>(index));
}

// Copies the string with its ending zero where the buffer holds both, as CoreFoundation does.
unsigned char CFStringGetCString(const void* string, char* buffer, long size, std::uint32_t) {
    const std::string& text = *static_cast<const std::string*>(string);
    if (static_cast<long>(text.size()) >= size) {
        return 0;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 1;
}

// Only the array is ever released: the strings are the array's own.
void CFRelease(const void* array) {
    delete static_cast<const StandInArray*>(array);
}
}
