#include "efi_stub/steps/command_line.h"

#include "efi_stub/base/characters.h"
#include "efi_stub/base/console.h"
#include "efi_stub/base/format.h"
#include "efi_stub/base/measurement.h"
#include "efi_stub/base/pool.h"
#include "efi_stub/base/unicode.h"
#include "lib/address.h"

namespace {

// The number of UTF-8 bytes that the command line takes of these units.
uint32_t line_length(const CHAR16* next, uint32_t units)
{
    const CHAR16* const end = next + units;
    uint32_t length = 0;
    uint32_t cut_point = 0;
    bool in_quotes = false;

    while (next != end && *next != 0 && *next != '\n') {
        char32_t character = *next++;
        if (is_high_surrogate(character)) {
            if (next == end)
                break;
            if (is_low_surrogate(*next))
                character = join_surrogates(character, *next++);
        }

        const uint32_t bytes = utf8_length(character);
        if (character == '"')
            in_quotes = !in_quotes;
        else if (bytes == 1 && !in_quotes && is_white_space(static_cast<char>(character)))
            cut_point = length;

        length += bytes;
        if (length > longest_command_line) {
            PRINT_ERROR("Command line is too long: truncated to %d bytes", cut_point);
            return cut_point;
        }
    }
    return length;
}

} // namespace

char* convert_load_options(const EFI_LOADED_IMAGE_PROTOCOL& image, uint32_t& length)
{
    const CHAR16* const options = image.LoadOptions;
    const uint32_t size = options != nullptr ? image.LoadOptionsSize : 0;
    if (size != 0)
        measure_tagged_region(address_of(options), size, event_load_options);

    const uint32_t bytes = line_length(options, size / sizeof(CHAR16));
    pool_ptr<char> line;
    if (line.allocate(EfiLoaderData, bytes + 1) != EFI_SUCCESS)
        return nullptr;
    format_into_buffer(line.get(), bytes + 1, "%.*ls", bytes, options);
    length = bytes + 1;
    return line.keep();
}
