#pragma once

#include "message_catalogue.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Which catalogue serves a user who prefers certain languages, on the platforms that name them
// by language tags (Windows's interface languages such as "de-DE", macOS's preferred languages
// such as "zh-Hans-CN"), in the way gettext chooses on Linux: the catalogue of the language and
// region, else of the language alone, and English, the language of the messages themselves,
// where none of the preferred languages before English has one.

// The names of the catalogues that serve `tag`, in the order tried: "de-CH" gives de_CH and
// de; a script stands for the region that names the catalogue of its writing ("zh-Hans" gives
// zh_CN, "zh-Hant" zh_TW). None for English, which needs no catalogue, and for a tag that names
// no language.
std::vector<std::string> catalogueNames(const std::string& tag);

// The catalogue of `domain` for the first of `languages` that has one in `folder`, laid out as
// gettext installs them: <folder>/<name>/LC_MESSAGES/<domain>.mo. None where English comes
// first, or no language has one.
std::optional<MessageCatalogue> openPreferredCatalogue(const std::filesystem::path& folder,
                                                       const std::string& domain,
                                                       const std::vector<std::string>& languages);
