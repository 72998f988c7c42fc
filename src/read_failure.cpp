#include "read_failure.h"

ReadFailureCause readFailureCause(const std::exception& error) {
    if (const auto* failure = dynamic_cast<const ReadFailure*>(&error)) {
        return failure->cause();
    }
    const auto* libraryError = dynamic_cast<const LibraryError*>(&error);
    if (libraryError != nullptr && isUnknownImageType(*libraryError)) {
        return {ReadProblem::notAPhoto, '\0', "", ""};
    }
    return {};
}
