#pragma once

#include <cstdlib>
#include <memory>

// libxcb hands each reply and event to the caller, allocated with malloc, for it to free.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T> using XcbReply = std::unique_ptr<T, FreeDeleter>;
