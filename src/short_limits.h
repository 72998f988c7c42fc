#pragma once

// The limits that a run can wait out in full, for the tests' own copies of the programs: built
// with SHOTNOTE_SHORT_LIMITS, they take the shorter second value, so that the many tests that
// meet such a limit need not wait for it. The programs that ship always take the first, and
// one test of each limit runs them and sees its real value.
#include <chrono>

// One value or the other is unused, depending on the build.
constexpr std::chrono::milliseconds
shippedLimit([[maybe_unused]] std::chrono::milliseconds shipped,
             [[maybe_unused]] std::chrono::milliseconds inTestCopies) {
#ifdef SHOTNOTE_SHORT_LIMITS
    return inTestCopies;
#else
    return shipped;
#endif
}
