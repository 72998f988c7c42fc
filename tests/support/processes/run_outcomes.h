#pragma once

// The two outcomes of a run of shotnote that the end-to-end tests expect, each as one
// assertion: a quiet success, and the one error line. A limit in seconds, where given, bounds
// the run's time too.
#include "process.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace testsupport {

// Status 0 and nothing printed, within `seconds` when given.
inline ::testing::AssertionResult publishedQuietly(const RunResult& run,
                                                   std::optional<double> seconds = {}) {
    if (run.exited && run.exitStatus == 0 && !run.timedOut && run.out.empty() &&
        (!seconds || run.elapsedSeconds < *seconds)) {
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "expected a quiet success";
    if (seconds) {
        failure << " within " << *seconds << " s";
    }
    return failure << ", saw " << run;
}

// Status 255 and the one line "Error '<message>'", within `seconds` when given.
inline ::testing::AssertionResult failedWith(const RunResult& run, const std::string& message,
                                             std::optional<double> seconds = {}) {
    if (run.exited && run.exitStatus == 255 && !run.timedOut &&
        run.out == "Error '" + message + "'\n" && (!seconds || run.elapsedSeconds < *seconds)) {
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "expected the error '" << message << "'";
    if (seconds) {
        failure << " within " << *seconds << " s";
    }
    return failure << ", saw " << run;
}

} // namespace testsupport
