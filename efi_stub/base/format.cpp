#include "efi_stub/base/format.h"

#include "efi_stub/base/characters.h"
#include "efi_stub/base/unicode.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Counts every byte, and stores those that fit.
struct output {
    char* buffer = nullptr;
    uint32_t size = 0;
    uint32_t count = 0;

    void put(char byte)
    {
        if (count < size)
            buffer[count] = byte;
        ++count;
    }

    void put(const char* text, uint32_t length)
    {
        while (length-- > 0)
            put(*text++);
    }

    // Nothing is needed when `used` fills the width already.
    void pad(char byte, uint32_t width, uint32_t used)
    {
        for (; used < width; ++used)
            put(byte);
    }
};

enum class argument_length { hh, h, none, l, ll };

struct specification {
    bool left_justify = false;
    bool zero_pad = false;
    bool plus_sign = false;
    bool space_sign = false;
    bool alternate = false;
    uint32_t width = 0;
    int precision = -1; // negative when there is none
    argument_length length = argument_length::none;
    char conversion = '\0';

    uint32_t precision_or(uint32_t fallback) const { return precision < 0 ? fallback : precision; }

    void pad_before(output& out, uint32_t used) const
    {
        out.pad(' ', left_justify ? 0 : width, used);
    }

    void pad_after(output& out, uint32_t used) const
    {
        out.pad(' ', left_justify ? width : 0, used);
    }
};

// Reading a specification

bool take(const char*& format, char wanted)
{
    if (*format != wanted)
        return false;
    ++format;
    return true;
}

int read_format_number(const char*& format, va_list& arguments)
{
    if (take(format, '*'))
        return va_arg(arguments, int);
    uint32_t value = 0;
    while (is_digit(*format))
        value = value * 10 + (*format++ - '0');
    return static_cast<int>(value);
}

specification read_specification(const char*& format, va_list& arguments)
{
    specification spec;
    for (;;) {
        if (take(format, '-'))
            spec.left_justify = true;
        else if (take(format, '0'))
            spec.zero_pad = true;
        else if (take(format, '+'))
            spec.plus_sign = true;
        else if (take(format, ' '))
            spec.space_sign = true;
        else if (take(format, '#'))
            spec.alternate = true;
        else
            break;
    }

    spec.width = read_format_number(format, arguments);
    if (static_cast<int>(spec.width) < 0) {
        spec.left_justify = true;
        spec.width = -spec.width;
    }
    if (take(format, '.'))
        spec.precision = read_format_number(format, arguments);
    if (spec.left_justify || spec.precision >= 0)
        spec.zero_pad = false;

    if (take(format, 'h'))
        spec.length = take(format, 'h') ? argument_length::hh : argument_length::h;
    else if (take(format, 'l'))
        spec.length = take(format, 'l') ? argument_length::ll : argument_length::l;
    spec.conversion = *format++;
    return spec;
}

// Numbers. Digits are written backwards from `end`.

void write_four_digits(char* end, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        const uint32_t tens = (value * 0xCCD) >> 15; // exact below 10000
        *--end = static_cast<char>('0' + (value - tens * 10));
        value = tens;
    }
}

uint32_t write_low_four_digits(char* end, uint32_t value)
{
    const auto quotient = static_cast<uint32_t>((value * uint64_t{0xD1B71759}) >> 45); // by 10000
    write_four_digits(end, value - quotient * 10000);
    return quotient;
}

// Gives the first digit; 0 has none. Changes from base 65536 to base 10000, in which 2^16 is
// 6'5536, 2^32 is 42'9496'7296 and 2^48 is 281'4749'7671'0656. Every sum fits 32 bits.
char* write_decimal(char* end, uint64_t value)
{
    const uint32_t a0 = value & 0xFFFF, a1 = value >> 16 & 0xFFFF;
    const uint32_t a2 = value >> 32 & 0xFFFF, a3 = value >> 48;

    uint32_t carry = write_low_four_digits(end, a0 + 5536 * a1 + 7296 * a2 + 656 * a3);
    carry = write_low_four_digits(end - 4, carry + 6 * a1 + 9496 * a2 + 7671 * a3);
    carry = write_low_four_digits(end - 8, carry + 42 * a2 + 4749 * a3);
    carry = write_low_four_digits(end - 12, carry + 281 * a3);
    write_four_digits(end - 16, carry);

    char* first = end - 20;
    while (first != end && *first == '0')
        ++first;
    return first;
}

char* write_bit_groups(char* end, uint64_t value, int bits, bool upper_case)
{
    for (; value != 0; value >>= bits) {
        const char digit = "0123456789ABCDEF"[value & ((1 << bits) - 1)];
        *--end = upper_case ? digit : to_lower(digit);
    }
    return end;
}

// A signed argument comes back sign-extended.
uint64_t fetch_number(argument_length length, bool is_signed, va_list& arguments)
{
    if (length == argument_length::ll)
        return va_arg(arguments, uint64_t);
    const int unused = length == argument_length::hh ? 24 : length == argument_length::h ? 16 : 0;
    const uint32_t at_top = va_arg(arguments, uint32_t) << unused;
    return is_signed ? int64_t{static_cast<int32_t>(at_top) >> unused} : at_top >> unused;
}

void put_number(output& out, const specification& spec, va_list& arguments)
{
    const bool is_signed = spec.conversion == 'd' || spec.conversion == 'i';
    const bool is_decimal = is_signed || spec.conversion == 'u';
    const bool is_octal = spec.conversion == 'o';
    const bool is_pointer = spec.conversion == 'p';
    const bool upper_case = spec.conversion == 'X';

    uint64_t value =
        fetch_number(is_pointer ? argument_length::none : spec.length, is_signed, arguments);
    const char* prefix = "";
    if (is_signed && static_cast<int64_t>(value) < 0) {
        prefix = "-";
        value = -value;
    } else if (is_signed) {
        prefix = spec.plus_sign ? "+" : spec.space_sign ? " " : "";
    }

    char scratch[22]; // 64 bits in octal
    char* const end = std::end(scratch);
    const char* const first = is_decimal
                                  ? write_decimal(end, value)
                                  : write_bit_groups(end, value, is_octal ? 3 : 4, upper_case);
    const uint32_t digits = end - first;

    uint32_t places = std::max(digits, spec.precision_or(is_pointer ? 8 : 1));
    if (spec.alternate && is_octal)
        places = std::max(places, digits + 1);
    else if (spec.alternate && !is_decimal && places > 0)
        prefix = upper_case ? "0X" : "0x";

    const uint32_t prefix_length = strlen(prefix);
    const uint32_t length = std::max(prefix_length + places, spec.zero_pad ? spec.width : 0);
    spec.pad_before(out, length);
    out.put(prefix, prefix_length);
    out.pad('0', length, prefix_length + digits);
    out.put(first, digits);
    spec.pad_after(out, length);
}

// Text

constexpr uint32_t unlimited = INT32_MAX;

void put_bytes(output& out, const specification& spec, const char* text, uint32_t length)
{
    spec.pad_before(out, length);
    out.put(text, length);
    spec.pad_after(out, length);
}

// Stores all of a sequence or none of it. The last byte of the buffer belongs to the NUL.
void put_utf8(output& out, char32_t character)
{
    uint32_t length = utf8_length(character);
    if (length == 1) {
        out.put(static_cast<char>(character));
    } else if (out.count + length >= out.size) {
        out.put('\0');
        out.count += length - 1;
    } else {
        const uint32_t lead_tag = 0xFF00 >> length;
        out.put(static_cast<char>(lead_tag | character >> (--length * continuation_bits)));
        while (length-- > 0)
            out.put(
                static_cast<char>(continuation_tag |
                                  (character >> (length * continuation_bits) & continuation_mask)));
    }
}

// Converts the characters that fit `room` bytes. The text need not end in a NUL, so no unit is
// read unless there is room for what it might be.
void convert_utf16(output& out, const char16_t* text, uint32_t room)
{
    while (room > 0 && *text != 0) {
        char32_t character = *text++;
        if (is_high_surrogate(character)) {
            if (room < longest_utf8_length)
                return;
            if (is_low_surrogate(*text))
                character = join_surrogates(character, *text++);
        }
        if (is_surrogate(character))
            character = replacement_character;
        if (utf8_length(character) > room)
            return;
        room -= utf8_length(character);
        put_utf8(out, character);
    }
}

void put_utf16(output& out, const specification& spec, const char16_t* text, uint32_t room)
{
    output measured;
    convert_utf16(measured, text, room);
    spec.pad_before(out, measured.count);
    convert_utf16(out, text, room);
    spec.pad_after(out, measured.count);
}

void put_character(output& out, const specification& spec, int argument)
{
    const char byte = static_cast<char>(argument);
    const char16_t units[] = {static_cast<char16_t>(argument), 0};
    if (spec.length == argument_length::l)
        put_utf16(out, spec, units, unlimited);
    else
        put_bytes(out, spec, &byte, 1);
}

void put_string(output& out, const specification& spec, const void* text)
{
    constexpr uint32_t null_length = sizeof("(null)") - 1;
    const uint32_t room = spec.precision_or(unlimited);
    const auto* const bytes = static_cast<const char*>(text);
    if (text == nullptr)
        put_bytes(out, spec, "(null)", room >= null_length ? null_length : 0);
    else if (spec.length == argument_length::l)
        put_utf16(out, spec, static_cast<const char16_t*>(text), room);
    else
        put_bytes(out, spec, bytes, strnlen(bytes, room));
}

// Gives false for a conversion that it does not know.
bool put_conversion(output& out, const specification& spec, va_list& arguments)
{
    switch (spec.conversion) {
    case 'c':
        put_character(out, spec, va_arg(arguments, int));
        return true;
    case 's':
        put_string(out, spec, va_arg(arguments, const void*));
        return true;
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
    case 'p':
        put_number(out, spec, arguments);
        return true;
    default:
        return false;
    }
}

} // namespace

int format_into_buffer_va(char* buffer, uint32_t size, const char* format, va_list arguments)
{
    va_list rest;
    va_copy(rest, arguments);
    output out{buffer, size};
    while (*format != '\0') {
        const char byte = *format++;
        if (byte != '%' || take(format, '%'))
            out.put(byte);
        else if (!put_conversion(out, read_specification(format, rest), rest))
            break;
    }
    va_end(rest);

    if (size != 0)
        buffer[std::min(size - 1, out.count)] = '\0';
    return static_cast<int>(out.count);
}

int format_into_buffer(char* buffer, uint32_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int length = format_into_buffer_va(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}
