#pragma once

// The tests' own copies of the programs, whose limits that a run can wait out in full are
// shorter (src/short_limits.h): which runs start them, and what they say where they meet a
// limit. A session starts a copy for a run that meets such a limit, and the program that ships
// for any other; the real limits of the programs that ship are tested once each, in
// tests/e2e/shipped_limits_test.cpp.
#include "short_limits.h"

#include <string>

namespace testsupport {

// Whether a run meets a limit of the program that it would wait out in full, such as the read
// budget of a photo whose read never returns. One that does starts the tests' copy.
enum class MeetsALimit { No, Yes };

// The message of a read of `path` that ran out of the copies' read budget.
inline std::string readTooLongInTheCopies(const std::string& path) {
    return path + ": Reading the file took longer than " +
           std::to_string(photoReadLimit.inTestCopies.count()) + " s";
}

} // namespace testsupport
