#include "efi_stub/steps/graphics_output.h"

#include "efi_stub/base/console.h"
#include "efi_stub/base/handles.h"
#include "efi_stub/steps/graphics_modes.h"
#include "efi_stub/steps/pixels.h"

namespace {

constexpr EFI_PIXEL_BITMASK rgb_masks = {0x0000FF, 0x00FF00, 0xFF0000, 0xFF000000};
constexpr EFI_PIXEL_BITMASK bgr_masks = {0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000};

bool shows_the_console(EFI_HANDLE handle)
{
    void* no_interface = nullptr;
    return handle_protocol(handle, no_interface, EFI_CONSOLE_OUT_DEVICE_GUID) == EFI_SUCCESS;
}

// The usable device that shows the console, or else the first usable one.
EFI_GRAPHICS_OUTPUT_PROTOCOL* choose_device(const handle_list& handles, const EFI_GUID& protocol)
{
    EFI_GRAPHICS_OUTPUT_PROTOCOL* first = nullptr;
    for (EFI_HANDLE handle : handles) {
        EFI_GRAPHICS_OUTPUT_PROTOCOL* device = nullptr;
        if (handle_protocol(handle, device, protocol) != EFI_SUCCESS ||
            !is_usable(*device->Mode->Info))
            continue;
        if (shows_the_console(handle))
            return device;
        if (first == nullptr)
            first = device;
    }
    return first;
}

const EFI_PIXEL_BITMASK& masks_of(const mode_information& mode)
{
    if (mode.PixelFormat == PixelBitMask)
        return mode.PixelInformation;
    return mode.PixelFormat == PixelRedGreenBlueReserved8BitPerColor ? rgb_masks : bgr_masks;
}

void describe(const EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE& current, framebuffer_record& record)
{
    const mode_information& mode = *current.Info;
    record.video_type = FRAMEBUFFER_VIDEO_TYPE;
    record.width = static_cast<uint16_t>(mode.HorizontalResolution);
    record.height = static_cast<uint16_t>(mode.VerticalResolution);
    record.base_low = static_cast<uint32_t>(current.FrameBufferBase);
    record.base_high = current.FrameBufferBase >> 32;
    record.always_one = 1;

    const EFI_PIXEL_BITMASK& masks = masks_of(mode);
    mask_shift_and_width(masks.RedMask, record.red_shift, record.red_width);
    mask_shift_and_width(masks.GreenMask, record.green_shift, record.green_width);
    mask_shift_and_width(masks.BlueMask, record.blue_shift, record.blue_width);
    mask_shift_and_width(masks.ReservedMask, record.reserved_shift, record.reserved_width);
    record.depth =
        record.red_width + record.green_width + record.blue_width + record.reserved_width;

    record.line_bytes = static_cast<uint16_t>(mode.PixelsPerScanLine * record.depth / 8);
    record.size = uint32_t{record.line_bytes} * record.height;
    record.flags = FRAMEBUFFER_FILLED | (record.base_high != 0 ? FRAMEBUFFER_HAS_BASE_HIGH : 0);
}

} // namespace

framebuffer_record* create_framebuffer_record()
{
    pool_ptr<framebuffer_record> record;
    if (record.allocate(EfiACPIReclaimMemory) != EFI_SUCCESS)
        return nullptr;
    *record = {};
    framebuffer_record* const table = record.get();
    if (record.install_for_kernel(QUARN_EFI_FRAMEBUFFER_RECORD_GUID) != EFI_SUCCESS)
        return nullptr;
    return table;
}

void release_framebuffer_record(framebuffer_record* record)
{
    withdraw_record(QUARN_EFI_FRAMEBUFFER_RECORD_GUID, record);
}

EFI_STATUS configure_graphics_output(framebuffer_record& record, const EFI_GUID& protocol,
                                     UINTN handles_size)
{
    handle_list handles;
    EFI_STATUS status = handles.allocate(handles_size);
    if (status == EFI_SUCCESS)
        status = handles.locate(protocol);
    if (status != EFI_SUCCESS)
        return status;

    EFI_GRAPHICS_OUTPUT_PROTOCOL* const device = choose_device(handles, protocol);
    if (device == nullptr)
        return EFI_NOT_FOUND;

    const uint32_t target = choose_graphics_mode(*device);
    if (target != device->Mode->Mode && device->SetMode(device, target) != EFI_SUCCESS)
        PRINT_ERROR("Failed to set requested mode");
    describe(*device->Mode, record);
    return EFI_SUCCESS;
}
