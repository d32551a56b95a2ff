// Messages on the firmware's console. Printing allocates nothing.
#pragma once

#include "uefi/types.h"

// A message is shown when its level is below this. One without a level always is.
extern int32_t message_level_limit;

constexpr int32_t level_limit_quiet = 4;
constexpr int32_t level_limit_normal = 7;
constexpr int32_t level_limit_debug = 10;

// A format that begins with the byte 1 and a digit from 0 to 7 has that level.
#define MESSAGE_ERROR "\0013ERROR: "
#define MESSAGE_WARNING "\0014WARNING: "
#define MESSAGE_INFO "\0016"
#define MESSAGE_DEBUG "\0017DEBUG: "

#define PRINT_ERROR(format, ...) console_print(MESSAGE_ERROR format "\n" __VA_OPT__(, ) __VA_ARGS__)
#define PRINT_WARNING(format, ...) \
    console_print(MESSAGE_WARNING format "\n" __VA_OPT__(, ) __VA_ARGS__)
#define PRINT_INFO(format, ...) console_print(MESSAGE_INFO format "\n" __VA_OPT__(, ) __VA_ARGS__)
#define PRINT_DEBUG(format, ...) console_print(MESSAGE_DEBUG format "\n" __VA_OPT__(, ) __VA_ARGS__)

// Formats and prints a message, behind the stub's name if it has a level. Gives the length of the
// text, 0 if its level hides it, or -1 if it was cut.
int console_print(const char* format, ...);

// Writes text as it is, with a carriage return before each line feed.
void console_write_utf8(const char* text);

EFI_STATUS console_write_wide(const CHAR16* text);
