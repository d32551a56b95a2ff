// A small printf that never stores past its buffer, and needs no firmware and no division.
//
// It knows the flags "-0+ #", width and precision, the lengths hh, h, l and ll, and the conversions
// d, i, u, o, x, X, p, c and s. "%lc" and "%ls" turn UTF-16 into UTF-8; their precision counts
// bytes, and they never store part of a character. Any other conversion ends the output.
#pragma once

#include <cstdarg>
#include <cstdint>

// Gives the length that the whole text needs, without its NUL. What is stored ends in a NUL; with
// a size of 0, nothing is.
int format_into_buffer(char* buffer, uint32_t size, const char* format, ...);
int format_into_buffer_va(char* buffer, uint32_t size, const char* format, va_list arguments);
