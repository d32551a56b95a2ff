// The firmware's pool memory.
#pragma once

#include "efi_stub/base/firmware.h"
#include "efi_stub/base/owner.h"

// Writes `block` only on success.
EFI_STATUS allocate_pool(EFI_MEMORY_TYPE type, uint32_t size, void*& block);

// Does nothing for nullptr.
void free_pool(void* block);

template <typename T>
class pool_ptr : public owner<T, free_pool> {
public:
    using owner<T, free_pool>::owner;

    // The memory is not cleared.
    EFI_STATUS allocate(EFI_MEMORY_TYPE type, uint32_t size = sizeof(T))
    {
        void* block = nullptr;
        const EFI_STATUS status = allocate_pool(type, size, block);
        this->reset(static_cast<T*>(block));
        return status;
    }

    // Hands the block to the kernel as a configuration table. After a failure it is still owned.
    EFI_STATUS install_for_kernel(const EFI_GUID& guid)
    {
        const EFI_STATUS status = install_table(guid, this->get());
        if (status == EFI_SUCCESS)
            this->keep();
        return status;
    }
};

// Takes a record back from the kernel: removes its table and frees it. Does nothing for nullptr.
void withdraw_record(const EFI_GUID& guid, void* record);
