#include "efi_stub/steps/reservation_list.h"

#include "efi_stub/base/console.h"
#include "efi_stub/base/pool.h"
#include "kernel/tables.h"

void install_reservation_list()
{
    pool_ptr<reservation_list_head> head;
    if (head.allocate(EfiLoaderData) != EFI_SUCCESS) {
        PRINT_ERROR("Failed to allocate memreserve entry!");
        return;
    }
    *head = {};
    if (head.install_for_kernel(QUARN_EFI_RESERVATION_LIST_GUID) != EFI_SUCCESS)
        PRINT_ERROR("Failed to install memreserve config table!");
}
