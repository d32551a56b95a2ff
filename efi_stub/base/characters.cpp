#include "efi_stub/base/characters.h"

namespace {

consteval std::array<uint8_t, 256> classify_all()
{
    // Each run of bytes, by the last of them.
    constexpr struct {
        uint8_t last;
        uint8_t classes;
    } runs[] = {
        {0x08, class_control},
        {0x0D, class_control | class_white_space},
        {0x1F, class_control},
        {' ', class_white_space | class_hard_space},
        {'/', class_punctuation},
        {'9', class_digit},
        {'@', class_punctuation},
        {'F', class_upper | class_hex_letter},
        {'Z', class_upper},
        {'`', class_punctuation},
        {'f', class_lower | class_hex_letter},
        {'z', class_lower},
        {'~', class_punctuation},
        {0x7F, class_control},
        {0x9F, 0},
        {0xA0, class_white_space | class_hard_space}, // no-break space
        {0xBF, class_punctuation},
        {0xD6, class_upper},
        {0xD7, class_punctuation}, // multiplication sign
        {0xDE, class_upper},
        {0xF6, class_lower},
        {0xF7, class_punctuation}, // division sign
        {0xFF, class_lower},
    };

    std::array<uint8_t, 256> table{};
    unsigned byte = 0;
    for (const auto& run : runs)
        while (byte <= run.last)
            table[byte++] = run.classes;
    return table;
}

} // namespace

constinit const std::array<uint8_t, 256> ctype_table = classify_all();
