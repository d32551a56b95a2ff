#include "efi_stub/base/numbers.h"

#include "efi_stub/base/characters.h"

#include <algorithm>

namespace {

bool has_hex_prefix(const char* text)
{
    return text[0] == '0' && to_lower(text[1]) == 'x';
}

uint32_t digit_value(char digit)
{
    return is_digit(digit) ? digit - '0' : to_lower(digit) - 'a' + 10;
}

} // namespace

uint64_t parse_unsigned_auto_base(const char* text, const char** end, uint32_t base)
{
    if (base == auto_base)
        base = has_hex_prefix(text) && is_hex_digit(text[2]) ? 16 : text[0] == '0' ? 8 : 10;
    if (base == 16 && has_hex_prefix(text))
        text += 2;

    uint64_t value = 0;
    for (; is_hex_digit(*text) && digit_value(*text) < base; ++text)
        value = value * base + digit_value(*text);
    if (end != nullptr)
        *end = text;
    return value;
}

int32_t parse_signed_auto_base(const char* text, const char** end, uint32_t base)
{
    if (*text == '-')
        return static_cast<int32_t>(-parse_unsigned_auto_base(text + 1, end, base));
    return static_cast<int32_t>(parse_unsigned_auto_base(text, end, base));
}

uint64_t parse_size_with_suffix(const char* text, const char** end)
{
    uint64_t size = parse_unsigned_auto_base(text, &text, auto_base);
    int shift = 10;
    for (const char suffix : {'k', 'm', 'g', 't', 'p', 'e'}) {
        if (to_lower(*text) == suffix) {
            size <<= shift;
            ++text;
            break;
        }
        shift += 10;
    }
    if (end != nullptr)
        *end = text;
    return size;
}

integer_item take_integer_item(const char** cursor, int32_t* out)
{
    const char* const text = *cursor;
    if (text == nullptr || *text == '\0')
        return no_item;

    const int32_t value = parse_signed_auto_base(text, cursor, auto_base);
    if (out != nullptr)
        *out = value;
    const char* const digits = *text == '-' ? text + 1 : text;
    if (*cursor == digits)
        return no_item;
    if (**cursor != ',')
        return **cursor == '-' ? start_of_range : last_item;
    ++*cursor;
    return item_before_comma;
}

const char* take_integer_list(const char* text, int32_t count, int32_t* array)
{
    const bool counting = count == 0;
    int64_t next = 1; // one range can hold more values than 32 bits count
    while (counting || next < count) {
        int32_t* const slot = counting ? array : array + next;
        const integer_item item = take_integer_item(&text, slot);
        if (item == no_item)
            break;
        if (item != start_of_range) {
            ++next;
            if (item == last_item)
                break;
            continue;
        }

        // The range's last value is left in the text, as the next item.
        const int32_t first = *slot;
        const int64_t span = int64_t{parse_signed_auto_base(++text, nullptr, auto_base)} - first;
        if (span < 0)
            break;
        for (int32_t i = 0; i < span && next + i < count; ++i)
            slot[i] = first + i;
        next += span;
    }
    array[0] = static_cast<int32_t>(std::min<int64_t>(next - 1, count > 0 ? count - 1 : INT32_MAX));
    return text;
}
