#pragma once

#include "kernel/tables.h"
#include "uefi/loaded_image.h"

// Loads the initrd that a loader serves, or else the files that "initrd=" names in the options of
// `image`, and installs its record. That there is none is a success. A failure is printed and keeps
// nothing. `image` and `out_record` may be nullptr; the limits are highest addresses.
EFI_STATUS acquire_initrd(const EFI_LOADED_IMAGE_PROTOCOL* image, uint32_t soft_limit,
                          uint32_t hard_limit, const initrd_record** out_record);
