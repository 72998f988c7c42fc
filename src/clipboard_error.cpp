#include "clipboard_error.h"

#include "exiv2_release.h"

void raiseClipboardError(const std::string& message) {
    raiseLibraryError(message);
}
