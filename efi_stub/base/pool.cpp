#include "efi_stub/base/pool.h"

EFI_STATUS allocate_pool(EFI_MEMORY_TYPE type, uint32_t size, void*& block)
{
    void* allocated = nullptr;
    const EFI_STATUS status = boot_services().AllocatePool(type, size, &allocated);
    if (status == EFI_SUCCESS)
        block = allocated;
    return status;
}

void free_pool(void* block)
{
    if (block != nullptr)
        boot_services().FreePool(block);
}

void withdraw_record(const EFI_GUID& guid, void* record)
{
    if (record == nullptr)
        return;
    remove_table(guid);
    free_pool(record);
}
