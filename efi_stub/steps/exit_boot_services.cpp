#include "efi_stub/steps/exit_boot_services.h"

#include "efi_stub/base/memory_map.h"
#include "efi_stub/base/pool.h"
#include "efi_stub/steps/options.h"
#include "efi_stub/steps/pci_shutdown.h"

EFI_STATUS leave_boot_services(EFI_HANDLE image_handle, void* context, memory_map_hook hook)
{
    if (flag_disable_pci_dma)
        stop_bridge_bus_mastering();

    memory_map_record* map = nullptr;
    EFI_STATUS status = fetch_memory_map(map, true);
    if (status != EFI_SUCCESS)
        return status;
    status = hook(*map, context);
    if (status != EFI_SUCCESS) {
        withdraw_record(QUARN_EFI_EXIT_MEMORY_MAP_GUID, map);
        return status;
    }

    status = boot_services().ExitBootServices(image_handle, map->memory_map_key);
    if (status != EFI_INVALID_PARAMETER)
        return status;

    // An event changed the map in between. The attempt has stopped the events, so one more will do.
    status = refill_memory_map(*map);
    if (status == EFI_SUCCESS)
        status = hook(*map, context);
    if (status == EFI_SUCCESS)
        status = boot_services().ExitBootServices(image_handle, map->memory_map_key);
    return status;
}
