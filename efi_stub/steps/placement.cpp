#include "efi_stub/steps/placement.h"

#include "efi_stub/base/console.h"
#include "efi_stub/base/pages.h"
#include "image/layout.h"

static_assert(KERNEL_RESERVE_OFFSET + PAGE_TABLE_SIZE <= KERNEL_TEXT_OFFSET,
              "the decompressor's page table must lie in the reserve");

EFI_STATUS place_decompressor_image(uint32_t& image_addr, uint32_t& image_size,
                                    uint32_t& reserve_addr, uint32_t& reserve_size,
                                    const EFI_LOADED_IMAGE_PROTOCOL&, EFI_HANDLE)
{
    // Wherever a block of this size starts, an aligned reserve fits in it.
    constexpr uint32_t block_size = KERNEL_RESERVE_SIZE + RAM_START_ALIGNMENT;
    uint32_t base = 0;
    if (const EFI_STATUS status = allocate_lowest_fit(block_size, EFI_PAGE_SIZE, base, 0);
        status != EFI_SUCCESS) {
        PRINT_ERROR("Unable to allocate memory for uncompressed kernel.");
        return status;
    }

    // The pages between the kernel's base and the reserve need not be ours.
    uint32_t kernel_base = align_down(base, RAM_START_ALIGNMENT);
    if (base - kernel_base > KERNEL_RESERVE_OFFSET) {
        kernel_base += RAM_START_ALIGNMENT;
        PRINT_INFO("Free memory starts at 0x%lx, setting kernel_base to 0x%lx", base, kernel_base);
    }

    reserve_addr = kernel_base + KERNEL_RESERVE_OFFSET;
    reserve_size = KERNEL_RESERVE_SIZE;
    const uint32_t reserve_end = reserve_addr + KERNEL_RESERVE_SIZE;
    release_pages(reserve_addr - base, base);
    release_pages(base + block_size - reserve_end, reserve_end);

    image_addr = kernel_base + KERNEL_TEXT_OFFSET;
    image_size = 0;
    PRINT_DEBUG("image addr == 0x%lx, reserve_addr == 0x%lx", image_addr, reserve_addr);
    return EFI_SUCCESS;
}
