// The configuration tables that the EFI stub installs for the kernel, each under its GUID. All
// numbers are little-endian.
#pragma once

#include "uefi/types.h"

// The memory map with which boot services were left. EFI_MEMORY_DESCRIPTORs follow the record. In
// those of runtime regions, VirtualStart is all ones if the firmware refused the virtual map.
constexpr EFI_GUID QUARN_EFI_EXIT_MEMORY_MAP_GUID = {
    0x800F683F, 0xD08B, 0x423A, {0xA2, 0x93, 0x96, 0x5C, 0x3C, 0x6F, 0xE2, 0xB4}};

struct alignas(8) memory_map_record {
    uint32_t descriptor_bytes;
    uint32_t descriptor_size;
    uint32_t descriptor_version;
    uint32_t memory_map_key;
    uint32_t descriptor_capacity; // in bytes
};
static_assert(sizeof(memory_map_record) == 24);

// The processor's state as the firmware started the stub, and as the stub handed over. In HYP mode
// the control register is HSCTLR.
constexpr EFI_GUID QUARN_EFI_PROCESSOR_MODE_GUID = {
    0xEF79E4AA, 0x3C3D, 0x4989, {0xB9, 0x02, 0x07, 0xA9, 0x43, 0xE5, 0x50, 0xD2}};

struct processor_mode_record {
    uint32_t entry_cpsr;
    uint32_t entry_sctlr;
    uint32_t handoff_cpsr;
    uint32_t handoff_sctlr;
};
static_assert(sizeof(processor_mode_record) == 16);

// All zero. Its meaning lies with the kernel.
constexpr EFI_GUID QUARN_EFI_RESERVATION_LIST_GUID = {
    0x888EB0C6, 0x8EDE, 0x4FF5, {0xA8, 0xF0, 0x9A, 0xEE, 0x5C, 0xB9, 0x77, 0xC2}};

struct reservation_list_head {
    uint32_t words[2];
    UINT64 double_word;
};
static_assert(sizeof(reservation_list_head) == 16);

// Where the initrd lies. The GUID also names the device path on which a loader serves one.
constexpr EFI_GUID QUARN_EFI_INITRD_MEDIA_GUID = {
    0x5568E427, 0x68FC, 0x4F3D, {0xAC, 0x74, 0xCA, 0x55, 0x52, 0x31, 0xCC, 0x68}};

struct initrd_record {
    uint32_t base;
    uint32_t size;
};
static_assert(sizeof(initrd_record) == 8);
