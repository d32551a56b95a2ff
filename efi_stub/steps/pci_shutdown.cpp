#include "efi_stub/steps/pci_shutdown.h"

#include "efi_stub/base/console.h"
#include "efi_stub/base/handles.h"
#include "uefi/pci_io.h"

namespace {

constexpr uint32_t PCI_COMMAND = 0x04;
constexpr uint16_t PCI_COMMAND_BUS_MASTER = 0x0004;

constexpr uint32_t PCI_CLASS = 0x0A;
constexpr uint16_t PCI_CLASS_VGA = 0x0300;
constexpr uint16_t PCI_CLASS_BRIDGE = 0x0604;

EFI_PCI_IO_PROTOCOL* device_of(EFI_HANDLE handle)
{
    EFI_PCI_IO_PROTOCOL* device = nullptr;
    return handle_protocol(handle, device) == EFI_SUCCESS ? device : nullptr;
}

bool read_config(EFI_PCI_IO_PROTOCOL& device, uint32_t offset, uint16_t& value)
{
    return device.Pci.Read(&device, EfiPciIoWidthUint16, offset, 1, &value) == EFI_SUCCESS;
}

// Devices on bus 0 lie behind no bridge, and a display without its driver might go dark.
bool needs_disconnecting(EFI_PCI_IO_PROTOCOL& device)
{
    UINTN segment = 0, bus = 0, slot = 0, function = 0;
    uint16_t device_class = 0;
    return device.GetLocation(&device, &segment, &bus, &slot, &function) == EFI_SUCCESS &&
           bus != 0 && read_config(device, PCI_CLASS, device_class) &&
           device_class != PCI_CLASS_VGA;
}

void stop_if_bridge(EFI_PCI_IO_PROTOCOL& device)
{
    uint16_t device_class = 0, command = 0;
    if (!read_config(device, PCI_CLASS, device_class) || device_class != PCI_CLASS_BRIDGE ||
        !read_config(device, PCI_COMMAND, command) || (command & PCI_COMMAND_BUS_MASTER) == 0)
        return;
    command &= ~PCI_COMMAND_BUS_MASTER;
    if (device.Pci.Write(&device, EfiPciIoWidthUint16, PCI_COMMAND, 1, &command) != EFI_SUCCESS)
        PRINT_ERROR("Failed to disable PCI busmastering");
}

} // namespace

void stop_bridge_bus_mastering()
{
    UINTN size = 0;
    EFI_STATUS status = probe_handles(EFI_PCI_IO_PROTOCOL_GUID, size);
    if (status == EFI_SUCCESS || status == EFI_NOT_FOUND)
        return;

    handle_list pci_handle;
    if (status == EFI_BUFFER_TOO_SMALL) {
        if (pci_handle.allocate(size) != EFI_SUCCESS) {
            PRINT_ERROR("Failed to allocate memory for 'pci_handle'");
            return;
        }
        status = pci_handle.locate(EFI_PCI_IO_PROTOCOL_GUID);
    }
    if (status != EFI_SUCCESS) {
        PRINT_ERROR("Failed to locate PCI I/O handles'");
        return;
    }

    // A driver may need the bus to stop its device, so all drivers go before any bridge does.
    for (EFI_HANDLE handle : pci_handle)
        if (auto* const device = device_of(handle);
            device != nullptr && needs_disconnecting(*device))
            boot_services().DisconnectController(handle, nullptr, nullptr);
    for (EFI_HANDLE handle : pci_handle)
        if (auto* const device = device_of(handle); device != nullptr)
            stop_if_bridge(*device);
}
