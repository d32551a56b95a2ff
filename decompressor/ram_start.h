// Where RAM begins, by the loader's device tree. This runs before the GOT is adjusted and bss is
// cleared, with the MMU off: it and all it calls have only the stack.
#pragma once

#include <cstdint>

// Gives `default_start` when the tree's memory holds it, or when `boot_data` is no tree or offers
// nothing better. Otherwise gives the lowest usable address, rounded up to 2 MiB.
extern "C" uint32_t pick_ram_start(uint32_t default_start, const void* boot_data);
