#include "efi_stub/base/pages.h"

#include "efi_stub/base/console.h"
#include "efi_stub/base/memory_map.h"
#include "efi_stub/base/pool.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr uint64_t address_space_end = uint64_t{1} << 32;

uint32_t pages_for(uint32_t size)
{
    return align_up(size, EFI_PAGE_SIZE) / EFI_PAGE_SIZE;
}

EFI_STATUS allocate_pages(EFI_ALLOCATE_TYPE how, uint32_t size, uint32_t where, uint32_t& address)
{
    EFI_PHYSICAL_ADDRESS result = where;
    const EFI_STATUS status =
        boot_services().AllocatePages(how, EfiLoaderData, pages_for(size), &result);
    if (status == EFI_SUCCESS)
        address = static_cast<uint32_t>(result);
    return status;
}

bool is_free_for_good(const EFI_MEMORY_DESCRIPTOR& range)
{
    return range.Type == EfiConventionalMemory && (range.Attribute & EFI_MEMORY_HOT_PLUGGABLE) == 0;
}

} // namespace

EFI_STATUS allocate_pages_below(uint32_t size, uint32_t& address, uint32_t highest)
{
    if (size > largest_allocation || highest < EFI_PAGE_SIZE - 1)
        return EFI_INVALID_PARAMETER;
    const uint32_t last_byte_of_a_page = align_down(highest + 1, EFI_PAGE_SIZE) - 1;
    return allocate_pages(AllocateMaxAddress, size, last_byte_of_a_page, address);
}

EFI_STATUS allocate_lowest_fit(uint32_t size, uint32_t alignment, uint32_t& address,
                               uint32_t lowest)
{
    alignment = std::max(alignment, EFI_PAGE_SIZE);
    if (size > largest_allocation || !std::has_single_bit(alignment))
        return EFI_INVALID_PARAMETER;

    memory_map_record* map = nullptr;
    if (const EFI_STATUS status = fetch_memory_map(map, false); status != EFI_SUCCESS)
        return status;
    const pool_ptr<memory_map_record> map_owner(map);

    for (const EFI_MEMORY_DESCRIPTOR& range : descriptors_of(*map)) {
        if (!is_free_for_good(range) || range.PhysicalStart >= address_space_end)
            continue;
        const uint64_t start = align_up(std::max<uint64_t>(range.PhysicalStart, lowest), alignment);
        const uint64_t end = start + align_up(size, EFI_PAGE_SIZE);
        if (end <= range.PhysicalStart + range.NumberOfPages * EFI_PAGE_SIZE &&
            end <= address_space_end &&
            allocate_pages(AllocateAddress, size, static_cast<uint32_t>(start), address) ==
                EFI_SUCCESS)
            return EFI_SUCCESS;
    }
    return EFI_NOT_FOUND;
}

EFI_STATUS release_pages(uint32_t size, uint32_t address)
{
    if (size > largest_allocation)
        return EFI_INVALID_PARAMETER;
    return size == 0 ? EFI_SUCCESS : boot_services().FreePages(address, pages_for(size));
}

EFI_STATUS move_image_to_pages(uint32_t* image, uint32_t image_size, uint32_t allocation_size,
                               uint32_t preferred, uint32_t alignment, uint32_t lowest)
{
    if (image == nullptr || image_size == 0 || image_size > allocation_size ||
        allocation_size > largest_allocation)
        return EFI_INVALID_PARAMETER;

    uint32_t address = 0;
    if (allocate_pages(AllocateAddress, allocation_size, preferred, address) != EFI_SUCCESS) {
        const EFI_STATUS status = allocate_lowest_fit(allocation_size, alignment, address, lowest);
        if (status != EFI_SUCCESS) {
            PRINT_ERROR("Failed to allocate usable memory for kernel.");
            return status;
        }
    }
    memcpy(pointer_at(address), pointer_at(*image), image_size);
    *image = address;
    return EFI_SUCCESS;
}
