#pragma once

#include "text_field.h"

// Puts the text on the system clipboard as one plain-text item, replacing what it held.
// Raises the library's error when the clipboard cannot be opened or the text not placed.
void publishText(const TextField& outputText);
