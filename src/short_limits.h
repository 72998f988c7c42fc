#pragma once

// The limits that a run can wait out in full, each with its value in the programs that ship and
// in the tests' own copies of them. A copy is built with SHOTNOTE_SHORT_LIMITS and takes the
// shorter value, so that the many tests that meet such a limit need not wait for it; the
// programs that ship always take their own, and one test of each limit runs them and sees its
// real value. Nothing at run time can change a limit. The files that take a limit from here
// are built again for the copies (the lists *_LIMITED_SOURCES of the build,
// cmake/short_limits.cmake).
#include <chrono>

template <typename Duration> struct ShortenedLimit {
    Duration shipped;
    Duration inTestCopies;
};

// The value of `limit` in the program that is being built.
template <typename Duration>
constexpr Duration limitInThisBuild(const ShortenedLimit<Duration>& limit) {
#ifdef SHOTNOTE_SHORT_LIMITS
    return limit.inTestCopies;
#else
    return limit.shipped;
#endif
}

// Reading one photo (photoReadBudget, guarded_run.h), in whole seconds, as the deadline's alarm
// counts them. In the copies still over twenty times what a whole run on a photo of the tests
// takes, under the sanitizers and under Wine too.
constexpr ShortenedLimit<std::chrono::seconds> photoReadLimit{std::chrono::seconds(10),
                                                              std::chrono::seconds(2)};

// A call to the freedesktop notification server (notification_freedesktop.cpp). The tests give
// the copy to the runs whose bus or server never answers.
constexpr ShortenedLimit<std::chrono::milliseconds> notificationCallLimit{
    std::chrono::milliseconds(6000), std::chrono::milliseconds(1000)};

// The icon in the Windows notification area, taken out after this time whether or not the
// shell reports the balloon's end (notification_win.cpp). In the copies still after Wine's
// notification area has shown the balloon, 2 s after the icon came.
constexpr ShortenedLimit<std::chrono::milliseconds> balloonLimit{std::chrono::milliseconds(15000),
                                                                 std::chrono::milliseconds(5000)};
