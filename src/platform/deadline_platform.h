#pragma once

#include <array>
#include <chrono>
#include <string>
#include <string_view>

// A deadline for a step that calls into a library that may never return, such as the metadata
// library looping on a crafted file. When the deadline passes, the process writes its last line
// to standard output and ends with a status, from outside the stuck call, which it never
// resumes: nothing of that call is unwound, freed or destroyed, so nothing can meet the
// library's state half-changed. Each platform implements it in a source file of its own.
namespace platform {

// The last line, in pieces that are written one after the other; the text they view must stay
// until the deadline is disarmed. Arming costs no allocation, so a run that ends in time pays
// next to nothing for it.
using LastLine = std::array<std::string_view, 4>;

// Arms the deadline `budget` from now; one deadline at a time.
void armProcessDeadline(std::chrono::seconds budget, const LastLine& lastLine, int status);
// Disarms it; once this returns, the deadline can no longer end the process.
void disarmProcessDeadline();

// Writes one of the library's diagnostic lines to standard error in one piece: the deadline
// never ends the process in the middle of it, so the last line never follows half a warning.
void writeDiagnostic(const std::string& text);

} // namespace platform
