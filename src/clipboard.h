#pragma once

#include "text_field.h"

#include <string>

// Puts the text on the system clipboard as one plain-text item, replacing what it held.
// Raises the library's error when the clipboard cannot be opened or the text not placed.
void publishText(const std::string& text);
// One composed line, as shotnote publishes it.
void publishText(const TextField& outputText);

// What ends one line and begins the next in a text of several lines on the clipboard, as the
// platform's programs paste it: CR LF on Windows, LF elsewhere.
const char* clipboardLineEnd();
