#include "user_languages.h"

#include <dlfcn.h>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

#include <cstdint>
#include <system_error>

// CoreFoundation, opened when the first text is looked up: the programs link the system's C
// library alone (tests/macos/check_macos_build.py), and a run that shows no notification never
// opens it. The tests of the macOS layers on Linux name a stand-in library in its place
// (tests/macos/corefoundation.cpp).
#ifndef SHOTNOTE_COREFOUNDATION
#define SHOTNOTE_COREFOUNDATION "/System/Library/Frameworks/CoreFoundation.framework/CoreFoundation"
#endif

namespace {

// The few types of CoreFoundation's C interface that the lookup uses, as CFBase.h, CFArray.h
// and CFString.h declare them.
using CFTypeRef = const void*;
using CFArrayRef = const void*;
using CFStringRef = const void*;
using CFIndex = long;
using Boolean = unsigned char;
using CFStringEncoding = std::uint32_t;
constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;

template <typename Function> Function symbol(void* library, const char* name) {
    return reinterpret_cast<Function>(::dlsym(library, name));
}

} // namespace

namespace platform {

// The languages of System Settings' Language & Region, the most preferred first, as every
// application of the Mac takes them: a program started from Finder has no LANG, and LANG in
// Terminal follows the region rather than the language.
std::vector<std::string> preferredLanguages() {
    // Never closed: CoreFoundation stays in a process once loaded.
    void* const library = ::dlopen(SHOTNOTE_COREFOUNDATION, RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        return {};
    }
    const auto copyPreferredLanguages =
        symbol<CFArrayRef (*)()>(library, "CFLocaleCopyPreferredLanguages");
    const auto getCount = symbol<CFIndex (*)(CFArrayRef)>(library, "CFArrayGetCount");
    const auto getValueAtIndex =
        symbol<const void* (*)(CFArrayRef, CFIndex)>(library, "CFArrayGetValueAtIndex");
    const auto getCString = symbol<Boolean (*)(CFStringRef, char*, CFIndex, CFStringEncoding)>(
        library, "CFStringGetCString");
    const auto release = symbol<void (*)(CFTypeRef)>(library, "CFRelease");
    if (!copyPreferredLanguages || !getCount || !getValueAtIndex || !getCString || !release) {
        return {};
    }
    const CFArrayRef tags = copyPreferredLanguages();
    if (tags == nullptr) {
        return {};
    }
    std::vector<std::string> languages;
    for (CFIndex i = 0; i < getCount(tags); ++i) {
        // A language tag such as "de-CH" or "zh-Hans-CN": short, and ASCII.
        char tag[64];
        if (getCString(getValueAtIndex(tags, i), tag, sizeof tag, kCFStringEncodingUTF8)) {
            languages.emplace_back(tag);
        }
    }
    release(tags);
    return languages;
}

// share/locale beside the folder of the program, as install.sh lays it out: below
// /usr/local, or the prefix given to it.
std::filesystem::path catalogueFolder() {
    std::filesystem::path program;
#ifdef __APPLE__
    std::uint32_t size = 0;
    ::_NSGetExecutablePath(nullptr, &size);
    std::string path(size, '\0');
    if (::_NSGetExecutablePath(path.data(), &size) != 0) {
        return {};
    }
    program = path.c_str();
#else
    // The macOS layers built for Linux, in their tests.
    program = "/proc/self/exe";
#endif
    std::error_code error;
    // The program itself where it was started through a link.
    const std::filesystem::path resolved = std::filesystem::canonical(program, error);
    if (error) {
        return {};
    }
    return resolved.parent_path().parent_path() / "share" / "locale";
}

} // namespace platform
