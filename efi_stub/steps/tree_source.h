// The device tree that the kernel's is made from.
#pragma once

#include "efi_stub/base/pages.h"
#include "uefi/loaded_image.h"

struct tree_source {
    const void* tree = nullptr;
    uint32_t size = 0; // 0 when there is no source
    page_block file;   // holds the tree if it came from a file
};

// Takes the file that "dtb=" names, unless Secure Boot might be in force; else the firmware's tree;
// else none. Fails, with a message, only when a file cannot be loaded.
bool choose_tree_source(const EFI_LOADED_IMAGE_PROTOCOL& image, const char* cmdline,
                        tree_source& source);
