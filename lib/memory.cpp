// The memory routines of standard C. None makes an unaligned access, for the MMU may be off.

#include "lib/address.h"

#include <cstring>

namespace {

using word [[gnu::may_alias]] = uint32_t;

bool are_word_aligned(const void* a, const void* b)
{
    return (address_of(a) | address_of(b)) % sizeof(word) == 0;
}

} // namespace

// Copies upwards, which memmove relies on.
void* memcpy(void* destination, const void* source, size_t size)
{
    auto* to = static_cast<uint8_t*>(destination);
    const auto* from = static_cast<const uint8_t*>(source);
    if (are_word_aligned(to, from)) {
        for (; size >= sizeof(word); size -= sizeof(word)) {
            *reinterpret_cast<word*>(to) = *reinterpret_cast<const word*>(from);
            to += sizeof(word);
            from += sizeof(word);
        }
    }
    while (size-- > 0)
        *to++ = *from++;
    return destination;
}

void* memmove(void* destination, const void* source, size_t size)
{
    if (address_of(destination) - address_of(source) >= size)
        return memcpy(destination, source, size);
    while (size-- > 0)
        static_cast<uint8_t*>(destination)[size] = static_cast<const uint8_t*>(source)[size];
    return destination;
}

void* memset(void* destination, int value, size_t size)
{
    for (auto* to = static_cast<uint8_t*>(destination); size > 0; --size)
        *to++ = static_cast<uint8_t>(value);
    return destination;
}

int memcmp(const void* left, const void* right, size_t size)
{
    const auto* a = static_cast<const uint8_t*>(left);
    const auto* b = static_cast<const uint8_t*>(right);
    for (; size > 0; --size, ++a, ++b)
        if (*a != *b)
            return *a - *b;
    return 0;
}

void* memchr(const void* memory, int value, size_t size)
{
    for (const auto* byte = static_cast<const uint8_t*>(memory); size > 0; --size, ++byte)
        if (*byte == static_cast<uint8_t>(value))
            return const_cast<uint8_t*>(byte);
    return nullptr;
}
