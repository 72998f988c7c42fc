#pragma once

#include <string>
#include <vector>

// The part of the usage text that lists the options: shotnote ends its usage text with it, and
// shotnote-notify, which takes the same options, its own.
inline const std::vector<std::string> usageParameterLines = {
    "Parameters:",
    "-pre      Pre-tags",
    "          Default: empty",
    "-post     Post-tags",
    "          Default: empty",
    "-sep      Separator text",
    "          Default: |",
    "-pat      Pattern of exif data",
    "          Can be any combination of the following:",
    "          M : Camera model",
    "          I : ISO",
    "          E : Exposure time",
    "          L : Focal length",
    "          F : Focal number",
    "          Default: MIELF",
};
