#pragma once

#include "run_settings.h"
#include "text_field.h"

#include <ostream>
#include <string>

// The run that shotnote and shotnote-notify share: the steps from the photo to the clipboard,
// the line that reports their failure, and the exit statuses.

constexpr int completedStatus = 0;
constexpr int usageStatus = 1;
// All bits set: 255 where the status is cut to eight bits, 0xFFFFFFFF as a Windows exit code.
constexpr int failureStatus = -1;

// Opens the photo named by settings.file and composes `outputText` from its Exif data. Raises
// the library's error, or a standard exception that the library raised while reading a damaged
// photo; both derive from std::exception.
void readShootingData(const RunSettings& settings, TextField& outputText);

// Writes "Error '<message>'" as one line and flushes it.
void reportFailure(std::ostream& out, const std::string& message);
