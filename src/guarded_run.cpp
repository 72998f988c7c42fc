#include "guarded_run.h"

#include "compose.h"
#include "deadline_platform.h"

#include <exiv2/error.hpp>

#include <cstddef>
#include <memory>
#include <string_view>

namespace {

// The library's diagnostics as its own handler writes them, a level and the message, but each
// in one piece (platform::writeDiagnostic).
void writeLibraryDiagnostic(int level, const char* message) {
    const char* prefix = "";
    switch (static_cast<Exiv2::LogMsg::Level>(level)) {
    case Exiv2::LogMsg::debug:
        prefix = "Debug: ";
        break;
    case Exiv2::LogMsg::info:
        prefix = "Info: ";
        break;
    case Exiv2::LogMsg::warn:
        prefix = "Warning: ";
        break;
    case Exiv2::LogMsg::error:
        prefix = "Error: ";
        break;
    case Exiv2::LogMsg::mute:
        break;
    }
    platform::writeDiagnostic(std::string(prefix) + message);
}

// The pieces of the error line.
constexpr std::string_view failureLineStart = "Error '";
constexpr std::string_view failureLineEnd = "'\n";

// What follows the path in the message of a read that ran out of photoReadBudget, with the
// budget's seconds written out when the program is built: the deadline writes it as it ends
// the process, where nothing can be formatted any more.
class ReadTooLongText {
public:
    constexpr ReadTooLongText() {
        append(": Reading the file took longer than ");
        // The digits come lowest first.
        char digits[20] = {};
        std::size_t count = 0;
        auto seconds = photoReadBudget.count();
        do {
            digits[count++] = static_cast<char>('0' + seconds % 10);
            seconds /= 10;
        } while (seconds > 0);
        while (count > 0) {
            text_[size_++] = digits[--count];
        }
        append(" s");
    }
    constexpr std::string_view view() const { return {text_, size_}; }

private:
    constexpr void append(std::string_view piece) {
        for (const char letter : piece) {
            text_[size_++] = letter;
        }
    }

    char text_[64] = {};
    std::size_t size_ = 0;
};
constexpr ReadTooLongText readTooLongText;

// Ends the process at the deadline unless the scope is left first, by either way.
class ProcessDeadline {
public:
    ProcessDeadline(std::chrono::seconds budget, const platform::LastLine& lastLine) {
        platform::armProcessDeadline(budget, lastLine, failureStatus);
    }
    ~ProcessDeadline() { platform::disarmProcessDeadline(); }
    ProcessDeadline(const ProcessDeadline&) = delete;
    ProcessDeadline& operator=(const ProcessDeadline&) = delete;
};

} // namespace

void readShootingData(const RunSettings& settings, TextField& outputText) {
    Exiv2::LogMsg::setHandler(writeLibraryDiagnostic);
    const std::unique_ptr<Exiv2::Image> image = openExif(settings.file);
    composeText(settings, image->exifData(), outputText);
}

void readShootingDataOrEnd(const RunSettings& settings, TextField& outputText) {
    const ProcessDeadline deadline(
        photoReadBudget, {failureLineStart, settings.file, readTooLongText.view(), failureLineEnd});
    readShootingData(settings, outputText);
}

std::string readTooLongMessage(const std::string& path) {
    return path + std::string(readTooLongText.view());
}

std::string failureLine(const std::string& message) {
    return "Error '" + message + "'\n";
}

void reportFailure(std::ostream& out, const std::string& message) {
    out << failureLine(message) << std::flush;
}
