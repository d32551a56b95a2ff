// What the pixels of a graphics mode look like.
#pragma once

#include "uefi/graphics.h"

using mode_information = EFI_GRAPHICS_OUTPUT_MODE_INFORMATION;

// Whether the mode has a framebuffer that the kernel could write to.
inline bool is_usable(const mode_information& mode)
{
    return mode.PixelFormat <= PixelBitMask;
}

// The field from the lowest set bit to the highest. Both are 0 for an empty mask.
void mask_shift_and_width(uint32_t mask, uint8_t& shift, uint8_t& width);

// Gaps between the masks count.
uint8_t mode_bits_per_pixel(EFI_GRAPHICS_PIXEL_FORMAT format, const EFI_PIXEL_BITMASK& masks);

inline uint8_t mode_bits_per_pixel(const mode_information& mode)
{
    return mode_bits_per_pixel(mode.PixelFormat, mode.PixelInformation);
}
