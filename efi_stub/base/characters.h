// The classes of the characters of ISO 8859-1.
#pragma once

#include <array>
#include <cstdint>

enum character_class : uint8_t {
    class_upper = 0x01,
    class_lower = 0x02,
    class_digit = 0x04,
    class_control = 0x08,
    class_punctuation = 0x10,
    class_white_space = 0x20,
    class_hex_letter = 0x40,
    class_hard_space = 0x80,
};

extern const std::array<uint8_t, 256> ctype_table;

inline bool has_class(char byte, uint8_t classes)
{
    return (ctype_table[static_cast<uint8_t>(byte)] & classes) != 0;
}

inline bool is_white_space(char byte)
{
    return has_class(byte, class_white_space);
}

inline bool is_hex_digit(char byte)
{
    return has_class(byte, class_digit | class_hex_letter);
}

constexpr bool is_digit(char byte)
{
    return byte >= '0' && byte <= '9';
}

// For ASCII letters. Digits stay as they are.
constexpr char to_lower(char letter)
{
    return static_cast<char>(letter | 0x20);
}
