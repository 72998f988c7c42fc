#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What a platform whose C library has no gettext tells the shared catalogue reader
// (catalogue_translation.cpp). Each such platform implements it in a file of its own:
// windows/user_languages_win.cpp, macos/user_languages_macos.cpp.
namespace platform {

// The languages of the user's interface, the most preferred first, as language tags such as
// "de-DE" or "zh-Hans-CN".
std::vector<std::string> preferredLanguages();

// The folder that holds the program's catalogues, each as <language>/LC_MESSAGES/shotnote.mo.
std::filesystem::path catalogueFolder();

} // namespace platform
