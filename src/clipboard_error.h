#pragma once

#include <string>

// Raises the failure of the clipboard as the error type that the program's one handler
// reports. It lives in a source file of its own so that a program built without the metadata
// library, such as the test of the Windows clipboard layer, can supply its own definition.
[[noreturn]] void raiseClipboardError(const std::string& message);
