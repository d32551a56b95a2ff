// What the conversions between UTF-8 and UTF-16 have in common.
#pragma once

#include <cstdint>

constexpr char32_t replacement_character = 0xFFFD;
constexpr char32_t first_paired_character = 0x10000; // from here on, UTF-16 needs two units
constexpr char32_t last_character = 0x10FFFF;

constexpr char32_t high_surrogates = 0xD800;
constexpr char32_t low_surrogates = 0xDC00;
constexpr int surrogate_bits = 10;
constexpr char32_t surrogate_mask = (1 << surrogate_bits) - 1;

constexpr uint8_t continuation_tag = 0x80;
constexpr int continuation_bits = 6;
constexpr uint8_t continuation_mask = (1 << continuation_bits) - 1;

constexpr bool is_high_surrogate(char32_t unit)
{
    return (unit & ~surrogate_mask) == high_surrogates;
}

constexpr bool is_low_surrogate(char32_t unit)
{
    return (unit & ~surrogate_mask) == low_surrogates;
}

constexpr bool is_surrogate(char32_t unit)
{
    return is_high_surrogate(unit) || is_low_surrogate(unit);
}

constexpr char32_t join_surrogates(char32_t high, char32_t low)
{
    return first_paired_character + ((high & surrogate_mask) << surrogate_bits) +
           (low & surrogate_mask);
}

constexpr uint32_t longest_utf8_length = 4;

constexpr uint32_t utf8_length(char32_t character)
{
    return character < 0x80 ? 1 : character < 0x800 ? 2 : character < 0x10000 ? 3 : 4;
}
