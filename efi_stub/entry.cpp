#include <cstdint>

// The PE entry point. The image does not boot under UEFI yet.
extern "C" uint32_t firmware_entry(void*, void*)
{
    constexpr uint32_t EFI_UNSUPPORTED = 0x80000003;
    return EFI_UNSUPPORTED;
}
