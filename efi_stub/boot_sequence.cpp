#include "efi_stub/boot_sequence.h"

#include "efi_stub/base/handles.h"
#include "efi_stub/base/pages.h"
#include "efi_stub/handover.h"
#include "efi_stub/steps/event_log.h"
#include "efi_stub/steps/graphics_output.h"
#include "efi_stub/steps/initrd.h"
#include "efi_stub/steps/options.h"
#include "efi_stub/steps/processor_check.h"
#include "efi_stub/steps/random_seed.h"
#include "efi_stub/steps/reservation_list.h"
#include "uefi/graphics.h"

namespace {

using framebuffer_owner = owner<framebuffer_record, release_framebuffer_record>;

framebuffer_record* framebuffer_record_forward()
{
    return create_framebuffer_record();
}

// Holds nothing unless a device could be described.
framebuffer_owner set_up_graphics()
{
    UINTN size = 0;
    if (probe_handles(EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID, size) != EFI_BUFFER_TOO_SMALL)
        return {};
    framebuffer_owner record(framebuffer_record_forward());
    if (record.get() == nullptr ||
        configure_graphics_output(*record, EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID, size) != EFI_SUCCESS)
        return {};
    return record;
}

// The kernel can be relied on to reach this far from the boundary below it.
uint32_t highest_initrd_address(uint32_t image_addr)
{
    constexpr uint32_t boundary = 0x400000;
    constexpr uint32_t reach = 0x20000000;
    return add_saturating(align_down(image_addr, boundary), reach);
}

bool firmware_refuses_a_virtual_map()
{
    const auto* const properties = static_cast<const EFI_RT_PROPERTIES_TABLE*>(
        find_configuration_table(EFI_RT_PROPERTIES_TABLE_GUID));
    return properties != nullptr &&
           (properties->RuntimeServicesSupported & EFI_RT_SUPPORTED_SET_VIRTUAL_ADDRESS_MAP) == 0;
}

} // namespace

EFI_STATUS main_boot_sequence(EFI_HANDLE image_handle, const EFI_LOADED_IMAGE_PROTOCOL& image,
                              uint32_t image_addr, const char* cmdline)
{
    if (const EFI_STATUS status = check_cpu_and_record_state(); status != EFI_SUCCESS)
        return status;

    // The kernel can do without any of these.
    const framebuffer_owner framebuffer = set_up_graphics();
    collect_event_log();
    installed_initrd initrd;
    acquire_initrd(&image, anywhere, highest_initrd_address(image_addr), &initrd);
    install_seed_table();
    flag_novamap |= firmware_refuses_a_virtual_map();
    install_reservation_list();

    return build_tree_and_leave_boot_services(image_handle, image, image_addr, cmdline);
}
