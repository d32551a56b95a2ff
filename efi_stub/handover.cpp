#include "efi_stub/handover.h"

#include "efi_stub/base/console.h"
#include "efi_stub/base/memory_map.h"
#include "efi_stub/steps/device_tree.h"
#include "efi_stub/steps/exit_boot_services.h"
#include "efi_stub/steps/options.h"
#include "efi_stub/steps/processor_check.h"
#include "efi_stub/steps/virtual_map.h"
#include "image/handoff.h"

#include <libfdt.h>

namespace {

struct exit_context {
    memory_map_record* final_map = nullptr;
    virtual_map_buffer virtual_map; // empty with flag_novamap
    uint32_t virtual_map_count = 0;
    void* new_tree = nullptr;
};

EFI_STATUS final_memory_map_hook(memory_map_record& map, void* opaque_context)
{
    auto& context = *static_cast<exit_context*>(opaque_context);
    context.final_map = &map;
    assign_virtual_addresses(first_descriptor(map), map.descriptor_bytes, map.descriptor_size,
                             context.virtual_map, context.virtual_map_count);
    if (context.virtual_map_count * map.descriptor_size > context.virtual_map.capacity)
        return EFI_BUFFER_TOO_SMALL;
    return write_memory_map_properties(context.new_tree, map) ? EFI_SUCCESS : EFI_LOAD_ERROR;
}

// Boot services are gone. Since this never returns, what its callers own is the kernel's now.
[[noreturn]] void enter_decompressor(const exit_context& context, uint32_t image_addr)
{
    if (!flag_novamap)
        set_virtual_map(context.virtual_map, context.virtual_map_count, *context.final_map);
    record_cpu_state_after_exit();
    efi_handoff_entry(image_addr, context.new_tree, fdt_totalsize(context.new_tree));
}

// Returns only after a failure, and its owners have then given back what they held.
EFI_STATUS try_to_hand_over(EFI_HANDLE image_handle, const EFI_LOADED_IMAGE_PROTOCOL& image,
                            uint32_t image_addr, const char* cmdline)
{
    exit_context context;
    if (!flag_novamap) {
        const EFI_STATUS status = allocate_virtual_map_buffer(context.virtual_map);
        if (status != EFI_SUCCESS) {
            PRINT_ERROR("Unable to retrieve UEFI memory map.");
            return status;
        }
    }

    tree_source source;
    if (!choose_tree_source(image, cmdline, source))
        return EFI_LOAD_ERROR;
    PRINT_INFO("Exiting boot services...");

    page_block new_tree;
    if (new_tree.allocate_below(new_tree_room, anywhere) != EFI_SUCCESS) {
        PRINT_ERROR("Unable to allocate memory for new device tree.");
        return EFI_LOAD_ERROR;
    }
    if (!construct_tree(new_tree.data(), source, cmdline)) {
        PRINT_ERROR("Unable to construct new device tree.");
        return EFI_LOAD_ERROR;
    }

    context.new_tree = new_tree.data();
    if (leave_boot_services(image_handle, &context, final_memory_map_hook) != EFI_SUCCESS) {
        PRINT_ERROR("Exit boot services failed.");
        return EFI_LOAD_ERROR;
    }
    enter_decompressor(context, image_addr);
}

} // namespace

EFI_STATUS build_tree_and_leave_boot_services(EFI_HANDLE image_handle,
                                              const EFI_LOADED_IMAGE_PROTOCOL& image,
                                              uint32_t image_addr, const char* cmdline)
{
    const EFI_STATUS status = try_to_hand_over(image_handle, image, image_addr, cmdline);
    PRINT_ERROR("Failed to update FDT and exit boot services");
    return status;
}
