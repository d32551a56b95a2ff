// Real images, made by the real packer.
#pragma once

#include "tests/support/bytes.h"
#include "tests/support/process.h"

#include <map>

inline const std::string packer = ARM_BUILD "/pack-image";

struct boot_image {
    bytes kernel;
    bytes file;
    std::map<std::string, uint32_t> symbols;

    uint32_t operator[](const std::string& symbol) const { return symbols.at(symbol); }
};

boot_image pack(const bytes& kernel, uint32_t kernel_bss = 0, const arguments& for_linker = {});

// The sample kernel's image, and one in which more bytes follow that kernel and count as its own.
const boot_image& sample_image();
boot_image sample_image_with(const bytes& tail);
