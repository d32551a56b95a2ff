// Kinds of memory, and the memory map.
#pragma once

#include "uefi/types.h"

constexpr uint32_t EFI_PAGE_SIZE = 0x1000;

enum EFI_ALLOCATE_TYPE : uint32_t {
    AllocateMaxAddress = 1,
    AllocateAddress = 2,
};

enum EFI_MEMORY_TYPE : uint32_t {
    EfiLoaderData = 2,
    EfiConventionalMemory = 7,
    EfiACPIReclaimMemory = 9,
};

constexpr uint64_t EFI_MEMORY_XP = 0x4000;
constexpr uint64_t EFI_MEMORY_RO = 0x20000;
constexpr uint64_t EFI_MEMORY_HOT_PLUGGABLE = 0x100000;
constexpr uint64_t EFI_MEMORY_RUNTIME = 0x8000000000000000;

// In a map, descriptors lie as far apart as the firmware says, which may be more than this size.
struct EFI_MEMORY_DESCRIPTOR {
    uint32_t Type;
    EFI_PHYSICAL_ADDRESS PhysicalStart;
    UINT64 VirtualStart;
    UINT64 NumberOfPages;
    UINT64 Attribute;
};
static_assert(offsetof(EFI_MEMORY_DESCRIPTOR, PhysicalStart) == 8);
static_assert(sizeof(EFI_MEMORY_DESCRIPTOR) == 40);
