#include "efi_stub/steps/secure_boot.h"

#include "efi_stub/base/console.h"
#include "efi_stub/base/firmware.h"

namespace {

EFI_STATUS read_byte_variable(const CHAR16* name, const EFI_GUID& vendor, uint8_t& value,
                              uint32_t* attributes = nullptr)
{
    UINTN size = sizeof(value);
    return runtime_services().GetVariable(name, &vendor, attributes, &size, &value);
}

// Only a volatile variable counts: a stored one could have been left by any earlier system.
bool loader_has_validation_off()
{
    uint8_t state = 0;
    uint32_t attributes = 0;
    return read_byte_variable(u"MokSBStateRT", MOK_STATE_VENDOR_GUID, state, &attributes) ==
               EFI_SUCCESS &&
           (attributes & EFI_VARIABLE_NON_VOLATILE) == 0 && state == 1;
}

} // namespace

secure_boot_state read_secure_boot_state()
{
    uint8_t secure_boot = 0;
    const EFI_STATUS status = read_byte_variable(u"SecureBoot", EFI_GLOBAL_VARIABLE, secure_boot);
    if (status == EFI_NOT_FOUND)
        return SECURE_BOOT_STATE_DISABLED;
    if (status != EFI_SUCCESS) {
        PRINT_ERROR("Could not determine UEFI Secure Boot status.");
        return SECURE_BOOT_STATE_UNKNOWN;
    }

    uint8_t setup_mode = 0; // and stays so when it cannot be read
    read_byte_variable(u"SetupMode", EFI_GLOBAL_VARIABLE, setup_mode);
    if (secure_boot == 0 || setup_mode == 1 || loader_has_validation_off())
        return SECURE_BOOT_STATE_DISABLED;

    PRINT_INFO("UEFI Secure Boot is enabled.");
    return SECURE_BOOT_STATE_ENABLED;
}
