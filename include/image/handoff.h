// The one door from the EFI stub into the decompressor.
#pragma once

#include <cstdint>

// Unpacks the kernel to `destination` and enters it with `tree` as its boot data. Boot services
// must be gone, and the destination must lie in the region that was reserved for the kernel.
extern "C" [[noreturn]] void efi_handoff_entry(uint32_t destination, const void* tree,
                                               uint32_t tree_size);
