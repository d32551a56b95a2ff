#pragma once

#include "uefi/types.h"

enum EFI_PCI_IO_PROTOCOL_WIDTH : uint32_t {
    EfiPciIoWidthUint16 = 1,
};

struct EFI_PCI_IO_PROTOCOL;

// clang-format off
struct EFI_PCI_IO_PROTOCOL_CONFIG_ACCESS {
    EFI_STATUS (*Read)(EFI_PCI_IO_PROTOCOL*, EFI_PCI_IO_PROTOCOL_WIDTH, uint32_t offset,
                       UINTN count, void* buffer);
    EFI_STATUS (*Write)(EFI_PCI_IO_PROTOCOL*, EFI_PCI_IO_PROTOCOL_WIDTH, uint32_t offset,
                        UINTN count, void* buffer);
};
// clang-format on

constexpr EFI_GUID EFI_PCI_IO_PROTOCOL_GUID = {
    0x4CF5B200, 0x68B8, 0x4CA5, {0x9E, 0xEC, 0xB2, 0x3E, 0x3F, 0x50, 0x02, 0x9A}};

// clang-format off
struct EFI_PCI_IO_PROTOCOL {
    static constexpr const EFI_GUID& guid = EFI_PCI_IO_PROTOCOL_GUID;

    EFI_UNUSED_MEMBER PollMem, PollIo, MemRead, MemWrite, IoRead, IoWrite;
    EFI_PCI_IO_PROTOCOL_CONFIG_ACCESS Pci;
    EFI_UNUSED_MEMBER CopyMem, Map, Unmap, AllocateBuffer, FreeBuffer, Flush;
    EFI_STATUS (*GetLocation)(EFI_PCI_IO_PROTOCOL*, UINTN* segment, UINTN* bus, UINTN* device,
                              UINTN* function);
};
// clang-format on
static_assert(offsetof(EFI_PCI_IO_PROTOCOL, Pci) == 0x18);
static_assert(offsetof(EFI_PCI_IO_PROTOCOL, GetLocation) == 0x38);
