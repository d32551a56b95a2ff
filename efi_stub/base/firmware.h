// The way to the firmware: its services, protocols and configuration tables.
#pragma once

#include "uefi/system_table.h"

extern EFI_SYSTEM_TABLE* firmware_system_table;

inline EFI_BOOT_SERVICES& boot_services()
{
    return *firmware_system_table->BootServices;
}

inline EFI_RUNTIME_SERVICES& runtime_services()
{
    return *firmware_system_table->RuntimeServices;
}

template <typename Protocol>
EFI_STATUS locate_protocol(Protocol*& interface)
{
    return boot_services().LocateProtocol(&Protocol::guid, nullptr,
                                          reinterpret_cast<void**>(&interface));
}

template <typename Protocol>
EFI_STATUS handle_protocol(EFI_HANDLE handle, Protocol*& interface,
                           const EFI_GUID& guid = Protocol::guid)
{
    return boot_services().HandleProtocol(handle, &guid, reinterpret_cast<void**>(&interface));
}

// Finds the protocol on the device that `path` leads to, and leaves in `path` what follows that
// device.
template <typename Protocol>
EFI_STATUS locate_protocol_on_path(const EFI_DEVICE_PATH_PROTOCOL*& path, Protocol*& interface)
{
    EFI_HANDLE device = nullptr;
    const EFI_STATUS status = boot_services().LocateDevicePath(&Protocol::guid, &path, &device);
    return status != EFI_SUCCESS ? status : handle_protocol(device, interface);
}

// The first table with that GUID, or nullptr.
void* find_configuration_table(const EFI_GUID& guid);

// Takes the place of any table with that GUID.
EFI_STATUS install_table(const EFI_GUID& guid, void* table);

inline void remove_table(const EFI_GUID& guid)
{
    install_table(guid, nullptr);
}
