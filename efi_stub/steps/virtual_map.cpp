#include "efi_stub/steps/virtual_map.h"

#include "efi_stub/base/memory_map.h"
#include "efi_stub/steps/options.h"

#include <cstring>

namespace {

constexpr uint64_t first_virtual_address = 0x20000000;
constexpr uint64_t no_virtual_address = UINT64_MAX;

// A region keeps its place within a frame, so that the kernel can map it with pages of that size,
// and a large one keeps the alignment that lets it be mapped in blocks.
constexpr uint32_t frame_size = 0x10000;
constexpr uint32_t block_size = 0x200000;

// Gives the next free address behind the region.
uint64_t place_region(EFI_MEMORY_DESCRIPTOR& region, uint64_t next_free)
{
    const uint32_t offset_in_frame = region.PhysicalStart % frame_size;
    const uint64_t span = offset_in_frame + region.NumberOfPages * EFI_PAGE_SIZE;
    const bool in_blocks = span >= block_size && region.PhysicalStart % block_size == 0;
    const uint64_t start = align_up(next_free, in_blocks ? block_size : frame_size);
    region.VirtualStart = start + offset_in_frame;
    return start + span;
}

} // namespace

EFI_STATUS allocate_virtual_map_buffer(virtual_map_buffer& buffer)
{
    memory_map_record sizes;
    if (const EFI_STATUS status = probe_memory_map(sizes); status != EFI_SUCCESS)
        return status;
    buffer.capacity = sizes.descriptor_bytes;
    buffer.descriptor_size = sizes.descriptor_size;
    buffer.descriptor_version = sizes.descriptor_version;
    return buffer.descriptors.allocate(EfiLoaderData, buffer.capacity);
}

void assign_virtual_addresses(EFI_MEMORY_DESCRIPTOR* first, uint32_t bytes,
                              uint32_t descriptor_size, const virtual_map_buffer& buffer,
                              uint32_t& count)
{
    count = 0;
    uint64_t next_free = first_virtual_address;
    for (EFI_MEMORY_DESCRIPTOR& region : descriptor_range(first, bytes, descriptor_size)) {
        if (!is_runtime(region))
            continue;
        region.VirtualStart = region.PhysicalStart;
        if (flag_novamap)
            continue;

        next_free = place_region(region, next_free);
        const uint32_t offset = count++ * descriptor_size;
        if (offset + descriptor_size <= buffer.capacity)
            memcpy(pointer_at(address_of(buffer.descriptors.get()) + offset), &region,
                   descriptor_size);
    }
}

void set_virtual_map(const virtual_map_buffer& buffer, uint32_t count, memory_map_record& final_map)
{
    if (runtime_services().SetVirtualAddressMap(count * buffer.descriptor_size,
                                                buffer.descriptor_size, buffer.descriptor_version,
                                                buffer.descriptors.get()) == EFI_SUCCESS)
        return;
    for (EFI_MEMORY_DESCRIPTOR& region : descriptors_of(final_map))
        if (is_runtime(region))
            region.VirtualStart = no_virtual_address;
}
