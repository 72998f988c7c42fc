#pragma once

#include "run_settings.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

// shotnote-notify's settings file, notify.conf: shotnote's options as a command line would give
// them, for the users of a file manager's entry, who cannot add options to it. shotnote itself
// reads no file; its command line stays its whole configuration.
//
// The file holds options, each followed by its value on the same line, over as many lines as
// the user likes. Blanks separate words; a word in double or single quotes keeps its blanks, and
// "" is an empty value. A word that begins with # starts a comment that runs to the line's end.
// The text is UTF-8, and may begin with a byte-order mark, as Notepad writes one.

// What is wrong with a settings file, for the error line and the notification.
struct SettingsProblem {
    std::string file; // the file's path, UTF-8
    int line = 0;     // 1 for the first line; 0 when the problem is the file as a whole
    std::string what; // such as "unknown option -bogus"
};

// The largest settings file read; a larger one is something else saved under its name.
constexpr std::size_t settingsFileLimit = 64 * 1024;

// Applies the options written in `text`, a settings file's content, to `settings`, in the order
// written. False, with the line and what is wrong in `problem`, for an unknown option, an option
// without its value on its line, an unbalanced quote, and bytes that are not UTF-8.
bool applySettingsText(const std::string& text, RunSettings& settings, SettingsProblem& problem);

// Applies the settings file at `path` to `settings`. True when there is no file there. False,
// with `problem` filled in, for a file that applySettingsText refuses, one larger than
// settingsFileLimit, a folder, and a file that cannot be read.
bool applySettingsFile(const std::filesystem::path& path, RunSettings& settings,
                       SettingsProblem& problem);

// Where the platform keeps the user's notify.conf: $XDG_CONFIG_HOME/shotnote/notify.conf (by
// default ~/.config/shotnote/notify.conf), %APPDATA%\shotnote\notify.conf on Windows, or
// ~/Library/Application Support/shotnote/notify.conf on macOS. None where the environment names
// no such folder. Each platform's file implements it.
std::optional<std::filesystem::path> notifySettingsLocation();

// Applies the user's settings file, where there is one, to `settings`; as applySettingsFile.
bool applyNotifySettings(RunSettings& settings, SettingsProblem& problem);

// The problem as the error line gives it: "<file>, line <n>: <what>", or "<file>: <what>".
std::string settingsProblemMessage(const SettingsProblem& problem);
