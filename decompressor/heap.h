// The decoder's working memory: a bump allocator that starts anew when its last block is released.
#pragma once

#include <cstdint>

extern uint32_t heap_start;
extern uint32_t heap_end;  // exclusive; a block must end below it
extern uint32_t heap_next; // 0 until the first request
extern int32_t heap_live_count;

// Gives an 8-aligned block, or nullptr. Once a request did not fit, none does until the heap is
// empty again.
void* heap_alloc(uint32_t size);

void heap_free(void* block);
