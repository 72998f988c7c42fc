#include "posix/anonymous_file.h"

#include <sys/mman.h>

int openAnonymousFile() {
    return ::memfd_create("program-errors", MFD_CLOEXEC);
}
