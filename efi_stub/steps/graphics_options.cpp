#include "efi_stub/steps/graphics_options.h"

#include "efi_stub/base/characters.h"
#include "efi_stub/base/numbers.h"
#include "efi_stub/base/text.h"
#include "uefi/graphics.h"

framebuffer_request requested_framebuffer = {};

namespace {

// Keeps the low bits of a number that is too large for its field.
template <typename Field>
bool take_decimal(const char*& text, Field& field)
{
    if (!is_digit(*text))
        return false;
    field = static_cast<Field>(parse_unsigned_auto_base(text, &text, 10));
    return true;
}

bool take_resolution(const char*& text, framebuffer_request& request)
{
    request.pixel_format = any_pixel_format;
    request.bits_per_pixel = any_bits_per_pixel;
    if (!take_decimal(text, request.width) || !take_prefix(text, "x") ||
        !take_decimal(text, request.height))
        return false;

    if (take_prefix(text, "-rgb"))
        request.pixel_format = PixelRedGreenBlueReserved8BitPerColor;
    else if (take_prefix(text, "-bgr"))
        request.pixel_format = PixelBlueGreenRedReserved8BitPerColor;
    else if (take_prefix(text, "-"))
        return take_decimal(text, request.bits_per_pixel);
    return true;
}

// Gives false for a token that is not understood to its end, and may have spoilt the request.
bool read_token(const char* text, framebuffer_request& request)
{
    if (take_prefix(text, "mode=")) {
        request.kind = request_mode;
        request.mode_number =
            static_cast<uint32_t>(parse_unsigned_auto_base(text, &text, auto_base));
    } else if (take_prefix(text, "auto")) {
        request.kind = request_auto;
    } else if (take_prefix(text, "list")) {
        request.kind = request_list;
    } else if (take_resolution(text, request)) {
        request.kind = request_resolution;
    } else {
        return false;
    }
    return is_item_end(*text);
}

} // namespace

void parse_framebuffer_options(const char* text)
{
    for (; *text != '\0'; text = next_item(text)) {
        framebuffer_request request = requested_framebuffer;
        if (read_token(text, request))
            requested_framebuffer = request;
    }
}
