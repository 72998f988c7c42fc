#pragma once

#include <string>

// Starts a detached background process that owns the CLIPBOARD with `text` until another
// client takes it or the X server goes away. Returns once the holder has confirmed that it
// owns the selection; on failure, returns false with the reason in `failure`.
bool startSelectionHolder(const std::string& text, std::string& failure);
