#pragma once

#include "read_problem.h"
#include "run_settings.h"
#include "text_field.h"

#include <string>

// One photo's line, read for shotnote-notify within photoReadBudget (guarded_run.h).
struct PhotoRead {
    bool read = false;
    TextField line;         // when read
    std::string message;    // the error's message otherwise
    ReadFailureCause cause; // and what it means for the user
};

// Reads the photo named by settings.file and composes its line on a thread of its own. When the
// budget runs out, the run goes on without it: the message says that the read took too long, and
// the thread is left where it is until the process ends. It owns all it uses, so nothing of the
// run is touched by it any more, and nothing of it is ever unwound or freed.
PhotoRead readPhotoWithinBudget(const RunSettings& settings);
