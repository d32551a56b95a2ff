// The firmware's pages, as EfiLoaderData below 4 GiB. Sizes are in bytes; one that cannot be
// rounded up to whole pages is EFI_INVALID_PARAMETER. An address is written only on success.
#pragma once

#include "lib/address.h"
#include "uefi/memory.h"

#include <utility>

constexpr uint32_t anywhere = UINT32_MAX;
constexpr uint32_t largest_allocation = align_down<uint32_t>(UINT32_MAX, EFI_PAGE_SIZE);

// No byte of the pages lies above `highest`. It is EFI_INVALID_PARAMETER if no page can.
EFI_STATUS allocate_pages_below(uint32_t size, uint32_t& address, uint32_t highest);

// Takes the first free range in the map's order that can hold the size from `lowest` on, or gives
// EFI_NOT_FOUND. An alignment above that of a page must be a power of two.
EFI_STATUS allocate_lowest_fit(uint32_t size, uint32_t alignment, uint32_t& address,
                               uint32_t lowest);

// Does nothing for a size of 0.
EFI_STATUS release_pages(uint32_t size, uint32_t address);

// Copies the image at *image to new pages, at `preferred` or else at the lowest fit, and stores
// the new address there. The old memory is not released.
EFI_STATUS move_image_to_pages(uint32_t* image, uint32_t image_size, uint32_t allocation_size,
                               uint32_t preferred, uint32_t alignment, uint32_t lowest);

// Pages that go back to the firmware unless they are kept.
class page_block {
public:
    page_block() = default;
    page_block(const page_block&) = delete;
    page_block& operator=(const page_block&) = delete;
    ~page_block() { release_pages(size_, address_); }

    // The block must be empty.
    EFI_STATUS allocate_below(uint32_t size, uint32_t highest)
    {
        const EFI_STATUS status = allocate_pages_below(size, address_, highest);
        if (status == EFI_SUCCESS)
            size_ = size;
        return status;
    }

    // Takes over allocated pages, and gives back those it held.
    void reset(uint32_t address, uint32_t size)
    {
        release_pages(std::exchange(size_, size), std::exchange(address_, address));
    }

    void keep() { size_ = 0; }

    uint32_t address() const { return address_; }
    uint32_t size() const { return size_; }
    void* data() const { return pointer_at(address_); }

private:
    uint32_t address_ = 0;
    uint32_t size_ = 0;
};
