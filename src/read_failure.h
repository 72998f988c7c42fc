#pragma once

#include "exiv2_release.h"
#include "read_problem.h"

#include <string>
#include <utility>

// The library's error of a read that failed for a cause that the user can act on.
class ReadFailure : public Exiv2::Error {
public:
    ReadFailure(ReadFailureCause cause, const std::string& message)
        : Exiv2::Error(freeTextErrorCode, message), cause_(std::move(cause)) {}
    const ReadFailureCause& cause() const { return cause_; }

private:
    ReadFailureCause cause_;
};

[[noreturn]] inline void raiseReadFailure(ReadFailureCause cause, const std::string& message) {
    throw ReadFailure(std::move(cause), message);
}
