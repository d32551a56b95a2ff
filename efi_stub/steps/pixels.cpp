#include "efi_stub/steps/pixels.h"

void mask_shift_and_width(uint32_t mask, uint8_t& shift, uint8_t& width)
{
    for (shift = 0; mask != 0 && (mask & 1) == 0; mask >>= 1)
        ++shift;
    for (width = 0; mask != 0; mask >>= 1)
        ++width;
}

uint8_t mode_bits_per_pixel(EFI_GRAPHICS_PIXEL_FORMAT format, const EFI_PIXEL_BITMASK& masks)
{
    if (format != PixelBitMask)
        return 32;
    uint8_t shift = 0, width = 0;
    mask_shift_and_width(masks.RedMask | masks.GreenMask | masks.BlueMask | masks.ReservedMask,
                         shift, width);
    return width;
}
