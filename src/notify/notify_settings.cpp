#include "notify_settings.h"

#include "command_line.h"
#include "utf8_text.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace {

bool isBlank(char character) {
    return character == ' ' || character == '\t' || character == '\r' || character == '\v' ||
           character == '\f';
}

// Splits one line into its words as a shell would, without its escapes and expansions: blanks
// separate words, quotes keep theirs, quoted and unquoted parts next to each other make one
// word, and # at the start of a word begins a comment. False, with what is wrong in `problem`,
// for a quote that the line does not close.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& problem) {
    std::string::size_type at = 0;
    while (at < line.size()) {
        if (isBlank(line[at])) {
            ++at;
            continue;
        }
        if (line[at] == '#') {
            return true;
        }
        std::string word;
        while (at < line.size() && !isBlank(line[at])) {
            const char quote = line[at];
            if (quote != '"' && quote != '\'') {
                word += line[at++];
                continue;
            }
            const std::string::size_type closing = line.find(quote, at + 1);
            if (closing == std::string::npos) {
                problem = std::string("the quote ") + quote + " is not closed on its line";
                return false;
            }
            word.append(line, at + 1, closing - at - 1);
            at = closing + 1;
        }
        words.push_back(word);
    }
    return true;
}

// Notepad's "Unicode" encodings, which a user may pick when saving the file.
bool startsAsUtf16(const std::string& text) {
    return text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0;
}

} // namespace

bool applySettingsText(const std::string& text, RunSettings& settings, SettingsProblem& problem) {
    const std::string byteOrderMark = "\xEF\xBB\xBF";
    const std::string::size_type start = text.compare(0, 3, byteOrderMark) == 0 ? 3 : 0;
    if (startsAsUtf16(text)) {
        problem.line = 1;
        problem.what = "the file is saved as UTF-16; save it as UTF-8";
        return false;
    }
    int lineNumber = 0;
    for (std::string::size_type lineStart = start; lineStart < text.size();) {
        ++lineNumber;
        std::string::size_type lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) {
            lineEnd = text.size();
        }
        const std::string line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;

        problem.line = lineNumber;
        // A zero byte would end a value early, as a C string; it is no letter of a setting.
        if (validUtf8(line) != line || line.find('\0') != std::string::npos) {
            problem.what = "the line holds bytes that are not UTF-8 text; save the file as UTF-8";
            return false;
        }
        std::vector<std::string> words;
        if (!splitWords(line, words, problem.what)) {
            return false;
        }
        for (std::size_t i = 0; i < words.size(); i += 2) {
            const bool hasValue = i + 1 < words.size();
            if (!applyOption(settings, words[i].c_str(), hasValue ? words[i + 1].c_str() : "")) {
                problem.what = "unknown option " + words[i];
                return false;
            }
            if (!hasValue) {
                problem.what = "the option " + words[i] + " needs a value on its line";
                return false;
            }
        }
    }
    problem.line = 0;
    return true;
}

bool applySettingsFile(const std::filesystem::path& path, RunSettings& settings,
                       SettingsProblem& problem) {
    problem.file = path.u8string();
    problem.line = 0;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return true;
    }
    if (status.type() == std::filesystem::file_type::directory) {
        problem.what = "this is a folder, not a settings file";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        problem.what = std::string("the file cannot be read: ") + std::strerror(errno);
        return false;
    }
    // One byte past the limit tells a file at the limit from a larger one, without reading
    // the whole of something large.
    std::string text(settingsFileLimit + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (file.bad()) {
        problem.what = std::string("the file cannot be read: ") + std::strerror(errno);
        return false;
    }
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > settingsFileLimit) {
        problem.what = "the file is larger than " + std::to_string(settingsFileLimit / 1024) +
                       " KiB, too large to be a settings file";
        return false;
    }
    return applySettingsText(text, settings, problem);
}

bool applyNotifySettings(RunSettings& settings, SettingsProblem& problem) {
    const std::optional<std::filesystem::path> location = notifySettingsLocation();
    return !location || applySettingsFile(*location, settings, problem);
}

std::string settingsProblemMessage(const SettingsProblem& problem) {
    if (problem.line == 0) {
        return problem.file + ": " + problem.what;
    }
    return problem.file + ", line " + std::to_string(problem.line) + ": " + problem.what;
}
