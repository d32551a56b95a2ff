#include "efi_stub/steps/graphics_modes.h"

#include "efi_stub/base/console.h"
#include "efi_stub/base/key_wait.h"
#include "efi_stub/base/pool.h"
#include "efi_stub/steps/graphics_options.h"
#include "efi_stub/steps/pixels.h"

namespace {

using graphics_device = EFI_GRAPHICS_OUTPUT_PROTOCOL;

bool query_mode(graphics_device& device, uint32_t number, mode_information& mode)
{
    UINTN size = 0;
    mode_information* answer = nullptr;
    if (device.QueryMode(&device, number, &size, &answer) != EFI_SUCCESS)
        return false;
    mode = *answer;
    free_pool(answer);
    return true;
}

// Whether the device could be switched to that mode from another.
bool query_alternative(graphics_device& device, uint32_t number, mode_information& mode)
{
    return number != device.Mode->Mode && query_mode(device, number, mode) && is_usable(mode);
}

uint32_t choose_by_number(graphics_device& device, uint32_t number)
{
    if (number == device.Mode->Mode)
        return number;

    mode_information mode;
    if (number >= device.Mode->MaxMode)
        PRINT_ERROR("Requested mode is invalid");
    else if (!query_mode(device, number, mode))
        PRINT_ERROR("Couldn't get mode information");
    else if (!is_usable(mode))
        PRINT_ERROR("Invalid PixelFormat");
    else
        return number;
    return device.Mode->Mode;
}

bool matches(const mode_information& mode, const framebuffer_request& request)
{
    return mode.HorizontalResolution == request.width &&
           mode.VerticalResolution == request.height &&
           (request.pixel_format < 0 || mode.PixelFormat == request.pixel_format) &&
           (request.bits_per_pixel == any_bits_per_pixel ||
            mode_bits_per_pixel(mode) == request.bits_per_pixel);
}

uint32_t choose_by_resolution(graphics_device& device, const framebuffer_request& request)
{
    if (matches(*device.Mode->Info, request))
        return device.Mode->Mode;

    mode_information mode;
    for (uint32_t number = 0; number < device.Mode->MaxMode; ++number)
        if (query_alternative(device, number, mode) && matches(mode, request))
            return number;
    PRINT_ERROR("Couldn't find requested mode");
    return device.Mode->Mode;
}

// The area counts first, and then the bits per pixel.
uint64_t quality_of(const mode_information& mode)
{
    const uint32_t area = mode.HorizontalResolution * mode.VerticalResolution;
    return uint64_t{area} << 32 | mode_bits_per_pixel(mode);
}

uint32_t choose_best(graphics_device& device)
{
    uint32_t best = device.Mode->Mode;
    uint64_t best_quality = quality_of(*device.Mode->Info);

    mode_information mode;
    for (uint32_t number = 0; number < device.Mode->MaxMode; ++number) {
        if (query_alternative(device, number, mode) && quality_of(mode) > best_quality) {
            best = number;
            best_quality = quality_of(mode);
        }
    }
    return best;
}

const char* name_of(EFI_GRAPHICS_PIXEL_FORMAT format)
{
    switch (format) {
    case PixelRedGreenBlueReserved8BitPerColor:
        return "rgb";
    case PixelBlueGreenRedReserved8BitPerColor:
        return "bgr";
    case PixelBitMask:
        return ""; // its bits per pixel stand in the name's place
    case PixelBltOnly:
        return "blt";
    default:
        return "xxx";
    }
}

// Without a level, so that "quiet" does not hide what was asked for.
void list_modes(graphics_device& device)
{
    console_print("Available graphics modes are 0-%u\n", device.Mode->MaxMode - 1);
    console_write_utf8("  * = current mode\n  - = unusable mode\n");

    mode_information mode;
    for (uint32_t number = 0; number < device.Mode->MaxMode; ++number)
        if (query_mode(device, number, mode))
            console_print("Mode %3u %c%c: Resolution %ux%u-%s%.0hhu\n", number,
                          number == device.Mode->Mode ? '*' : ' ', is_usable(mode) ? ' ' : '-',
                          mode.HorizontalResolution, mode.VerticalResolution,
                          name_of(mode.PixelFormat),
                          mode.PixelFormat == PixelBitMask ? mode_bits_per_pixel(mode) : 0);
}

void pause_for_the_reader()
{
    constexpr uint32_t microseconds = 10'000'000;
    console_write_utf8("\nPress any key to continue (or wait 10 seconds)\n");
    EFI_INPUT_KEY key;
    const EFI_STATUS status = wait_key_or_timeout(microseconds, key);
    if (status != EFI_SUCCESS && status != EFI_TIMEOUT) {
        PRINT_ERROR("Unable to read key, continuing in 10 seconds");
        boot_services().Stall(microseconds);
    }
}

} // namespace

uint32_t choose_graphics_mode(EFI_GRAPHICS_OUTPUT_PROTOCOL& device)
{
    switch (requested_framebuffer.kind) {
    case request_mode:
        return choose_by_number(device, requested_framebuffer.mode_number);
    case request_resolution:
        return choose_by_resolution(device, requested_framebuffer);
    case request_auto:
        return choose_best(device);
    case request_list:
        list_modes(device);
        pause_for_the_reader();
        break;
    case request_none:
        break;
    }
    return device.Mode->Mode;
}
