// Numbers in text. Nothing here fails: reading stops at the first byte that does not belong to the
// number, `end` receives that place unless it is nullptr, and what is too large wraps.
#pragma once

#include <cstdint>

// With this base, "0x" means hexadecimal, "0" octal, and anything else decimal.
constexpr uint32_t auto_base = 0;

uint64_t parse_unsigned_auto_base(const char* text, const char** end, uint32_t base);
int32_t parse_signed_auto_base(const char* text, const char** end, uint32_t base);

// A number of bytes, which K, M, G, T, P or E in either case may multiply.
uint64_t parse_size_with_suffix(const char* text, const char** end);

enum integer_item {
    no_item = 0,
    last_item = 1,
    item_before_comma = 2, // the cursor is past the comma
    start_of_range = 3,    // the cursor is on the "-"
};

integer_item take_integer_item(const char** cursor, int32_t* out);

// Reads a list like "1,3-5,9" into array[1] up to array[count - 1], and the number of values that
// it stored into array[0]. With a count of 0 it only counts them. Gives the place where it stopped.
const char* take_integer_list(const char* text, int32_t count, int32_t* array);
