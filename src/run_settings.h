#pragma once

#include "text_field.h"

#include <string>

// What one run works from, filled from the command line.
struct RunSettings {
    TextField pre;  // written before the first item
    TextField post; // written after the last item
    TextField sep;  // between two items, with one blank on each side
    TextField pat;  // one pattern letter per item
    // The photo's path: always the last argument, kept whole. A path is not a line of text, and
    // a cut one would name another file or none.
    std::string file;

    RunSettings() {
        sep.assign("|");
        pat.assign("MIELF");
    }
};
