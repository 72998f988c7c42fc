#include "guarded_run.h"

#include "compose.h"

#include <memory>

void readShootingData(const RunSettings& settings, TextField& outputText) {
    const std::unique_ptr<Exiv2::Image> image = openExif(settings.file);
    composeText(settings, image->exifData(), outputText);
}

void reportFailure(std::ostream& out, const std::string& message) {
    out << "Error '" << message << "'\n" << std::flush;
}
