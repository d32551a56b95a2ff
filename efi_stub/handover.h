// The end of the UEFI road.
#pragma once

#include "uefi/loaded_image.h"

// Builds the kernel's device tree, leaves boot services and has the kernel unpacked to
// `image_addr`. Returns only after a failure, which it has printed.
EFI_STATUS build_tree_and_leave_boot_services(EFI_HANDLE image_handle,
                                              const EFI_LOADED_IMAGE_PROTOCOL& image,
                                              uint32_t image_addr, const char* cmdline);
