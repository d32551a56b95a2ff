#pragma once

#include <cstdint>

// Unpacks the payload to `destination`, with the memory from `heap_first` up to `heap_limit` as
// its heap. Halts on any failure. The GOT must be adjusted and bss clear.
extern "C" void unpack_kernel_image(uint8_t* destination, uint32_t heap_first, uint32_t heap_limit);
