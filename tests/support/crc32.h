// The CRC-32 that the sample kernel reports and the tests expect.
#pragma once

#include <cstdint>
#include <span>

inline uint32_t crc32(std::span<const uint8_t> data)
{
    uint32_t crc = UINT32_MAX;
    for (const uint8_t byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ ((crc & 1) != 0 ? 0xEDB88320 : 0);
    }
    return ~crc;
}
