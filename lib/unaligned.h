#pragma once

#include <concepts>
#include <cstdint>

// Reads a little-endian number byte by byte: with the MMU off, an unaligned access faults.
template <std::unsigned_integral T>
T read_little_endian(const uint8_t* bytes)
{
    T value = 0;
    for (unsigned i = sizeof(T); i-- > 0;)
        value = static_cast<T>(value << 8 | bytes[i]);
    return value;
}
