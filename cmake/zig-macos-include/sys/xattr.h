// The extended attribute calls of macOS (getxattr(2), listxattr(2), setxattr(2)), which
// libSystem has but whose header Zig does not carry. Exiv2 copies a file's attributes with them
// when it rewrites a file, which shotnote never does; the library still has to compile.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

ssize_t getxattr(const char* path, const char* name, void* value, size_t size, uint32_t position,
                 int options);
ssize_t listxattr(const char* path, char* names, size_t size, int options);
int setxattr(const char* path, const char* name, const void* value, size_t size, uint32_t position,
             int options);

#ifdef __cplusplus
}
#endif
