// liblzma refers to the C heap for callers without an allocator. It is always given one.

#include <cstdlib>

void* malloc(size_t) noexcept
{
    return nullptr;
}

void free(void*) noexcept {}
