#pragma once

#include "tests/boot/qemu.h"

#include <gtest/gtest.h>

// What holds at the kernel's entry on every road.
inline void expect_entry_contract(const kernel_report& kernel, const boot_image& image,
                                  const std::string& mode, uint32_t machine_type)
{
    EXPECT_EQ(kernel["own size and CRC-32"], size_and_crc(image.kernel));
    EXPECT_EQ(numbers_in(kernel["address"]).at(0) % 0x200000, 0x8000);
    EXPECT_EQ(numbers_in(kernel["r0 r1 r2"]).at(0), 0);
    EXPECT_EQ(numbers_in(kernel["r0 r1 r2"]).at(1), machine_type);
    EXPECT_EQ(kernel["mode"], mode);
    EXPECT_EQ(kernel["MMU"], "off");
    EXPECT_EQ(kernel["data cache"], "off");
}
