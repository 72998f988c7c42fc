// proc_pidpath of macOS, which libSystem has but whose header Zig does not carry. Exiv2 asks it
// for the program's own path, which shotnote never uses; the library still has to compile.
#pragma once

#include <stdint.h>
#include <sys/param.h>

#define PROC_PIDPATHINFO_MAXSIZE (4 * MAXPATHLEN)

#ifdef __cplusplus
extern "C" {
#endif

int proc_pidpath(int pid, void* buffer, uint32_t size);

#ifdef __cplusplus
}
#endif
