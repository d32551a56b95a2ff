#pragma once

#include "uefi/loaded_image.h"

// Reserves the region that the kernel is unpacked into, in the first free range that is large
// enough, and gives the kernel's destination in it as `image_addr`. The image itself stays where
// the firmware loaded it, so `image_size` is 0. A failure is printed and writes nothing.
EFI_STATUS place_decompressor_image(uint32_t& image_addr, uint32_t& image_size,
                                    uint32_t& reserve_addr, uint32_t& reserve_size,
                                    const EFI_LOADED_IMAGE_PROTOCOL& image,
                                    EFI_HANDLE image_handle);
