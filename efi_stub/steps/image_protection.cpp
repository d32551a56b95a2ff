#include "efi_stub/steps/image_protection.h"

#include "efi_stub/base/console.h"
#include "efi_stub/base/firmware.h"
#include "uefi/memory_attribute.h"

void protect_image_regions(uint32_t base, uint32_t size, uint32_t code_size)
{
    EFI_MEMORY_ATTRIBUTE_PROTOCOL* memory = nullptr;
    if (locate_protocol(memory) != EFI_SUCCESS)
        return;

    UINT64 attributes = 0;
    if (const EFI_STATUS status = memory->GetMemoryAttributes(memory, base, size, &attributes);
        status != EFI_SUCCESS) {
        PRINT_WARNING("Failed to retrieve memory attributes for image region: 0x%lx", status);
        return;
    }

    // Read-only comes first, so that the code never becomes writable and executable at once.
    if (memory->SetMemoryAttributes(memory, base, code_size, EFI_MEMORY_RO) != EFI_SUCCESS) {
        PRINT_WARNING("Failed to remap code region read-only");
    } else if ((attributes & EFI_MEMORY_XP) != 0) {
        if (memory->ClearMemoryAttributes(memory, base, code_size, EFI_MEMORY_XP) != EFI_SUCCESS)
            PRINT_WARNING("Failed to remap code region executable");
    } else if (memory->SetMemoryAttributes(memory, base + code_size, size - code_size,
                                           EFI_MEMORY_XP) != EFI_SUCCESS) {
        PRINT_WARNING("Failed to remap data region non-executable");
    }
}
