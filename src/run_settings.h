#pragma once

#include "text_field.h"

// What one run works from, filled from the command line.
struct RunSettings {
    TextField pre;  // written before the first item
    TextField post; // written after the last item
    TextField sep;  // between two items, with one blank on each side
    TextField pat;  // one pattern letter per item
    TextField file; // the photo's path: always the last argument

    RunSettings() {
        sep.assign("|");
        pat.assign("MIELF");
    }
};
