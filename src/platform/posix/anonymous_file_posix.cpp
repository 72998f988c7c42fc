#include "anonymous_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// Without memfd_create: a temporary file whose name is removed as soon as it is open.
int openAnonymousFile() {
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder != nullptr && folder[0] != '\0' ? folder : "/tmp") +
                       "/shotnote-errors-XXXXXX";
    const int descriptor = ::mkstemp(path.data());
    if (descriptor < 0) {
        return -1;
    }
    ::unlink(path.c_str());
    ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    return descriptor;
}
