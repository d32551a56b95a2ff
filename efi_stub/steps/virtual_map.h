// The addresses at which the kernel will map the firmware's runtime regions.
#pragma once

#include "efi_stub/base/pool.h"
#include "kernel/tables.h"

// Room for copies of the runtime descriptors. It is taken early, because an allocation after the
// final memory map would make that map stale.
struct virtual_map_buffer {
    pool_ptr<EFI_MEMORY_DESCRIPTOR> descriptors;
    uint32_t capacity = 0; // in bytes
    uint32_t descriptor_size = 0;
    uint32_t descriptor_version = 0;
};

EFI_STATUS allocate_virtual_map_buffer(virtual_map_buffer& buffer);

// Gives each runtime region its VirtualStart, and copies its descriptor to the buffer if it fits.
// `count` includes those that did not. With flag_novamap the regions stay at their physical
// addresses and none is copied or counted.
void assign_virtual_addresses(EFI_MEMORY_DESCRIPTOR* first, uint32_t bytes,
                              uint32_t descriptor_size, const virtual_map_buffer& buffer,
                              uint32_t& count);

// Has the firmware move to the addresses in the buffer, once boot services are gone. Should it
// refuse, the kernel learns that from the final map.
void set_virtual_map(const virtual_map_buffer& buffer, uint32_t count,
                     memory_map_record& final_map);
