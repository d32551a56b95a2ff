#pragma once

#include "uefi/loaded_image.h"

// Gathers what the kernel needs from the firmware, and hands over. Returns only after a failure;
// the records of the steps that succeeded then stay, all but the framebuffer's and the initrd's.
EFI_STATUS main_boot_sequence(EFI_HANDLE image_handle, const EFI_LOADED_IMAGE_PROTOCOL& image,
                              uint32_t image_addr, const char* cmdline);
