// Stands in for the program's definition, which raises Exiv2's error: there is no Exiv2 for
// Windows here, and a standard exception carries the same message to the caller.
#include "clipboard_error.h"

#include <stdexcept>

void raiseClipboardError(const std::string& message) {
    throw std::runtime_error(message);
}
