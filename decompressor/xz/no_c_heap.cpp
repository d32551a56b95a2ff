// liblzma refers to the C heap for callers without an allocator. It is always given one.
// A freestanding <cstdlib> need not declare these.

#include <cstddef>

extern "C" void* malloc(size_t) noexcept
{
    return nullptr;
}

extern "C" void free(void*) noexcept {}
