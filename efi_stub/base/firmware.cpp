#include "efi_stub/base/firmware.h"

#include <cstring>

EFI_SYSTEM_TABLE* firmware_system_table = nullptr;

void* find_configuration_table(const EFI_GUID& guid)
{
    const auto count = static_cast<int32_t>(firmware_system_table->NumberOfTableEntries);
    const EFI_CONFIGURATION_TABLE* const entries = firmware_system_table->ConfigurationTable;
    for (int32_t i = 0; i < count; ++i)
        if (memcmp(&entries[i].VendorGuid, &guid, sizeof(guid)) == 0)
            return entries[i].VendorTable;
    return nullptr;
}

EFI_STATUS install_table(const EFI_GUID& guid, void* table)
{
    return boot_services().InstallConfigurationTable(&guid, table);
}
