#include "efi_stub/base/console.h"

#include "efi_stub/base/firmware.h"
#include "efi_stub/base/format.h"
#include "efi_stub/base/unicode.h"

int32_t message_level_limit = level_limit_normal;

namespace {

constexpr char level_marker = '\1';
constexpr char continuation_marker = 'c';
constexpr int no_level = -1;

// Takes one character. A byte that starts no valid sequence stands for itself.
char32_t take_utf8(const char*& text)
{
    const auto lead = static_cast<uint8_t>(*text++);
    uint32_t length = 0; // the number of leading ones
    while ((lead << length & 0x80) != 0)
        ++length;
    if (length < 2 || length > longest_utf8_length)
        return lead;

    char32_t character = lead & (0x7F >> length);
    for (uint32_t i = 0; i < length - 1; ++i) {
        const auto byte = static_cast<uint8_t>(text[i]);
        if ((byte & ~continuation_mask) != continuation_tag)
            return lead;
        character = character << continuation_bits | (byte & continuation_mask);
    }
    if (character > last_character || is_surrogate(character) || utf8_length(character) != length)
        return lead;
    text += length - 1;
    return character;
}

// Steps over the marker of a format that has one.
int take_level(const char*& format)
{
    if (format[0] != level_marker)
        return no_level;
    const char marker = format[1];
    const bool is_level = marker >= '0' && marker <= '7';
    if (is_level || marker == continuation_marker)
        format += 2;
    return is_level ? marker - '0' : no_level;
}

} // namespace

EFI_STATUS console_write_wide(const CHAR16* text)
{
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* const console = firmware_system_table->ConOut;
    return console->OutputString(console, text);
}

void console_write_utf8(const char* text)
{
    constexpr uint32_t full = 126;
    CHAR16 units[full + 4]; // a character may add two units to a chunk that is not full yet
    uint32_t held = 0;

    while (*text != '\0') {
        if (*text == '\n')
            units[held++] = '\r';
        char32_t character = take_utf8(text);
        if (character >= first_paired_character) {
            units[held++] =
                high_surrogates + ((character - first_paired_character) >> surrogate_bits);
            character = low_surrogates + (character & surrogate_mask);
        }
        units[held++] = character;

        if (held >= full || *text == '\0') {
            units[held] = 0;
            console_write_wide(units);
            held = 0;
        }
    }
}

int console_print(const char* format, ...)
{
    const int level = take_level(format);
    if (level >= message_level_limit)
        return 0;
    if (level != no_level)
        console_write_utf8("EFI stub: ");

    char text[256];
    va_list arguments;
    va_start(arguments, format);
    const int length = format_into_buffer_va(text, sizeof(text), format, arguments);
    va_end(arguments);

    console_write_utf8(text);
    if (length < static_cast<int>(sizeof(text)))
        return length;
    console_write_utf8("[Message truncated]\n");
    return -1;
}
