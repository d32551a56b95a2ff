#include "efi_stub/entry.h"

#include "efi_stub/base/console.h"
#include "efi_stub/base/pages.h"
#include "efi_stub/base/pool.h"
#include "efi_stub/boot_sequence.h"
#include "efi_stub/steps/command_line.h"
#include "efi_stub/steps/options.h"
#include "efi_stub/steps/placement.h"

namespace {

// Its options apply when the loader gives none.
constexpr char built_in_command_line[] = "";

// The line stays allocated for the rest of the boot.
EFI_STATUS fetch_and_parse_command_line(const EFI_LOADED_IMAGE_PROTOCOL& image, const char*& out)
{
    uint32_t length = 0;
    pool_ptr<char> line(convert_load_options(image, length));
    if (line.get() == nullptr) {
        PRINT_ERROR("getting command line via LOADED_IMAGE_PROTOCOL");
        return EFI_OUT_OF_RESOURCES;
    }

    EFI_STATUS status = EFI_SUCCESS;
    if (*line == '\0')
        status = apply_command_line_options(built_in_command_line);
    if (status == EFI_SUCCESS)
        status = apply_command_line_options(line.get());
    if (status != EFI_SUCCESS) {
        PRINT_ERROR("Failed to parse options");
        return status;
    }
    out = line.keep();
    return EFI_SUCCESS;
}

} // namespace

EFI_STATUS firmware_entry(EFI_HANDLE image_handle, EFI_SYSTEM_TABLE* system_table)
{
    firmware_system_table = system_table;
    if (system_table->Hdr.Signature != EFI_SYSTEM_TABLE_SIGNATURE)
        return EFI_INVALID_PARAMETER;

    EFI_LOADED_IMAGE_PROTOCOL* image = nullptr;
    EFI_STATUS status = handle_protocol(image_handle, image);
    if (status != EFI_SUCCESS) {
        PRINT_ERROR("Failed to get loaded image protocol");
        return status;
    }

    const char* cmdline = nullptr;
    status = fetch_and_parse_command_line(*image, cmdline);
    if (status != EFI_SUCCESS)
        return status;
    PRINT_INFO("Booting Quarn Kernel...");

    uint32_t image_addr = 0, image_size = 0, reserve_addr = 0, reserve_size = 0;
    status = place_decompressor_image(image_addr, image_size, reserve_addr, reserve_size, *image,
                                      image_handle);
    if (status != EFI_SUCCESS) {
        PRINT_ERROR("Failed to relocate kernel");
        return status;
    }

    status = main_boot_sequence(image_handle, *image, image_addr, cmdline);
    release_pages(image_size, image_addr);
    release_pages(reserve_size, reserve_addr);
    return status;
}
