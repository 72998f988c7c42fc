#pragma once

#include "read_problem.h"
#include "run_settings.h"
#include "text_field.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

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

// The most photos that one run reads: a forum post's or a contact sheet's worth. Their lines
// together stay far below what every clipboard route carries in one piece, and a selection
// of a whole folder by mistake is refused rather than read for minutes.
constexpr std::size_t selectionLimit = 100;

// Whether `count` photos are more than one run reads, with the message that refuses them.
bool tooManyPhotos(std::size_t count, std::string& message);

// A photo's read starts only while the reads before it have taken less than this. With each
// read within photoReadBudget, all the reads of a run end within 30 s, however many photos
// stall on a file system that does not answer; and no more than three reading threads are
// ever left behind.
constexpr std::chrono::seconds selectionReadStartLimit{20};

// Reads `photos` one after the other, each with `settings` and within photoReadBudget, on one
// thread of their own (a new one only after a read that stalled), and returns their reads in
// the same order. A photo other than the first whose turn comes once the
// reads before it have taken `startLimit` is not read; its message says why.
std::vector<PhotoRead>
readSelectionWithinBudget(RunSettings settings, const std::vector<std::string>& photos,
                          std::chrono::milliseconds startLimit = selectionReadStartLimit);
