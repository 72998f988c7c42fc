#pragma once

#include "run_settings.h"
#include "short_limits.h"
#include "text_field.h"

#include <chrono>
#include <ostream>
#include <string>

// The run that shotnote and shotnote-notify share: the steps from the photo to the clipboard,
// the line that reports their failure, and the exit statuses.

constexpr int completedStatus = 0;
constexpr int usageStatus = 1;
// All bits set: 255 where the status is cut to eight bits, 0xFFFFFFFF as a Windows exit code.
constexpr int failureStatus = -1;

// The longest that reading one photo may take: opening it, reading its metadata and composing
// the line. The largest photos are read in a small fraction of it; a read that is still going
// has met a file that sends the library round in circles, or a file system that does not
// answer, and would otherwise never end. 10 s, shorter in the tests' copies of the programs
// (short_limits.h), for which the files that use it are built again.
constexpr std::chrono::seconds photoReadBudget = limitInThisBuild(photoReadLimit);

// Opens the photo named by settings.file and composes `outputText` from its Exif data. Raises
// the library's error, or a standard exception that the library raised while reading a damaged
// photo; both derive from std::exception.
void readShootingData(const RunSettings& settings, TextField& outputText);

// readShootingData within photoReadBudget. When the budget runs out, the process ends there
// and then, with the error line of readTooLongMessage and failureStatus: the library's call is
// never resumed or unwound (platform/deadline_platform.h).
void readShootingDataOrEnd(const RunSettings& settings, TextField& outputText);

// The message of a read of `path` that ran out of photoReadBudget.
std::string readTooLongMessage(const std::string& path);

// "Error '<message>'" and the line's end: the one line that reports a failed run.
std::string failureLine(const std::string& message);
// Writes failureLine(message) and flushes it.
void reportFailure(std::ostream& out, const std::string& message);
