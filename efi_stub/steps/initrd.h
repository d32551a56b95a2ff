#pragma once

#include "efi_stub/base/pages.h"
#include "kernel/tables.h"
#include "uefi/loaded_image.h"

// Takes the initrd back as it ends, so that a failed start leaves none to the next.
struct installed_initrd {
    ~installed_initrd();

    initrd_record* record = nullptr;
    void* displaced = nullptr; // another program's table, which then gets its place back
    page_block pages;
};

// Loads the initrd that a loader serves, or else the files that "initrd=" names in the options of
// `image`, and installs its record. That there is none is a success. A failure is printed and keeps
// nothing. `image` and `out` may be nullptr; the limits are highest addresses.
EFI_STATUS acquire_initrd(const EFI_LOADED_IMAGE_PROTOCOL* image, uint32_t soft_limit,
                          uint32_t hard_limit, installed_initrd* out);
