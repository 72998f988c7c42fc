#pragma once

#include "process.h"

#include <string>

// A compositor as a bare Wayland client sees it, to know when a test may begin.
namespace testsupport {

// True once the compositor listening on `socketPath` has answered a client's round trip
// within `within`. A compositor can accept connections long before it serves them, as GNOME
// Shell does while it starts.
bool compositorAnswers(const std::string& socketPath, Seconds within);

// True when, within `within`, the compositor announces a seat with a keyboard.
bool seatHasKeyboard(const std::string& socketPath, Seconds within);

} // namespace testsupport
