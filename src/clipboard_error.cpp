#include "clipboard_error.h"

#include <exiv2/error.hpp>

void raiseClipboardError(const std::string& message) {
    throw Exiv2::Error(Exiv2::kerErrorMessage, message);
}
