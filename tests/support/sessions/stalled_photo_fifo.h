#pragma once

#include "fixtures.h"

#include <string>

namespace testsupport {

// The stalled photo of the POSIX platforms' sessions: a FIFO in `folder` that no program ever
// writes to, so that opening it to read waits for ever, as on a file system that has stopped
// answering.
inline std::string makeStalledPhotoFifo(const std::string& folder) {
    const std::string path = folder + "/stalled.jpg";
    fixtures::makeNeverWrittenFifo(path);
    return path;
}

} // namespace testsupport
