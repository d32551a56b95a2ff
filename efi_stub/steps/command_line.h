#pragma once

#include "uefi/loaded_image.h"

constexpr uint32_t longest_command_line = 1023; // in bytes, without the NUL

// Measures the raw load options, and converts their first line to UTF-8. A line that is too long
// is cut at white space. Gives pool memory that the caller owns and its size in `length`, or
// nullptr when there is none to be had.
char* convert_load_options(const EFI_LOADED_IMAGE_PROTOCOL& image, uint32_t& length);
