// Addresses as numbers. Memory is identity-mapped wherever this code runs, and pointers have 32
// bits.
#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>

static_assert(sizeof(void*) == sizeof(uint32_t));

inline uint32_t address_of(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

template <typename T = void>
T* pointer_at(uint32_t address)
{
    return reinterpret_cast<T*>(address);
}

// An alignment is a power of two.
template <std::unsigned_integral T>
constexpr T align_down(T value, std::type_identity_t<T> alignment)
{
    return value & ~(alignment - 1);
}

// Gives 0 when T cannot hold the result.
template <std::unsigned_integral T>
constexpr T align_up(T value, std::type_identity_t<T> alignment)
{
    return ((value - 1) | (alignment - 1)) + 1;
}

constexpr uint32_t add_saturating(uint32_t a, uint32_t b)
{
    return a + b < a ? UINT32_MAX : a + b;
}
