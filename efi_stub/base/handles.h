// The handles that carry a protocol, found in the three steps that the firmware wants.
#pragma once

#include "efi_stub/base/pool.h"

// Gives EFI_BUFFER_TOO_SMALL and the size of their list in bytes, if there are any.
inline EFI_STATUS probe_handles(const EFI_GUID& protocol, UINTN& size)
{
    size = 0;
    return boot_services().LocateHandle(ByProtocol, &protocol, nullptr, &size, nullptr);
}

class handle_list {
public:
    EFI_STATUS allocate(UINTN size)
    {
        size_ = size;
        return handles_.allocate(EfiLoaderData, size);
    }

    EFI_STATUS locate(const EFI_GUID& protocol)
    {
        return boot_services().LocateHandle(ByProtocol, &protocol, nullptr, &size_, handles_.get());
    }

    const EFI_HANDLE* begin() const { return handles_.get(); }
    const EFI_HANDLE* end() const { return begin() + size_ / sizeof(EFI_HANDLE); }

private:
    pool_ptr<EFI_HANDLE> handles_;
    UINTN size_ = 0;
};
