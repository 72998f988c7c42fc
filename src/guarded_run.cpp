#include "guarded_run.h"

#include "compose.h"
#include "deadline_platform.h"

#include <exiv2/error.hpp>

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

// The pieces of the error line, and of the message of a read that ran out of its budget.
constexpr std::string_view failureLineStart = "Error '";
constexpr std::string_view failureLineEnd = "'\n";
constexpr std::string_view readTooLongText = ": Reading the file took longer than 10 s";
static_assert(photoReadBudget == std::chrono::seconds{10}, "the message names the budget");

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
        photoReadBudget, {failureLineStart, settings.file, readTooLongText, failureLineEnd});
    readShootingData(settings, outputText);
}

std::string readTooLongMessage(const std::string& path) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(photoReadBudget);
    return path + ": Reading the file took longer than " + std::to_string(seconds.count()) + " s";
}

std::string failureLine(const std::string& message) {
    return "Error '" + message + "'\n";
}

void reportFailure(std::ostream& out, const std::string& message) {
    out << failureLine(message) << std::flush;
}
