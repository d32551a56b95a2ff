#include "decompressor/heap.h"

#include "lib/address.h"

uint32_t heap_start;
uint32_t heap_end;
uint32_t heap_next;
int32_t heap_live_count;

void* heap_alloc(uint32_t size)
{
    constexpr uint32_t alignment = 8;

    if (size > INT32_MAX)
        return nullptr;
    const uint32_t start = heap_next != 0 ? heap_next : heap_start;
    const uint32_t padding = -start % alignment;
    heap_next = add_saturating(start, padding + size);
    if (heap_next >= heap_end)
        return nullptr;
    ++heap_live_count;
    return pointer_at(start + padding);
}

void heap_free(void*)
{
    if (--heap_live_count == 0)
        heap_next = heap_start;
}
