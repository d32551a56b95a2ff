#pragma once

#include "uefi/memory.h"

// clang-format off
struct EFI_RUNTIME_SERVICES {
    EFI_TABLE_HEADER Hdr;
    EFI_UNUSED_MEMBER GetTime, SetTime, GetWakeupTime, SetWakeupTime;

    EFI_STATUS (*SetVirtualAddressMap)(UINTN size, UINTN descriptor_size,
                                       uint32_t descriptor_version, EFI_MEMORY_DESCRIPTOR* map);
    EFI_UNUSED_MEMBER ConvertPointer;

    EFI_STATUS (*GetVariable)(const CHAR16* name, const EFI_GUID* vendor, uint32_t* attributes,
                              UINTN* size, void* data);
    EFI_UNUSED_MEMBER GetNextVariableName;
    EFI_STATUS (*SetVariable)(const CHAR16* name, const EFI_GUID* vendor, uint32_t attributes,
                              UINTN size, const void* data);
};
// clang-format on
static_assert(offsetof(EFI_RUNTIME_SERVICES, SetVirtualAddressMap) == 0x28);
static_assert(offsetof(EFI_RUNTIME_SERVICES, GetVariable) == 0x30);
static_assert(offsetof(EFI_RUNTIME_SERVICES, SetVariable) == 0x38);

constexpr uint32_t EFI_VARIABLE_NON_VOLATILE = 0x1;

constexpr EFI_GUID EFI_GLOBAL_VARIABLE = {
    0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};

// The vendor of the variables that a first-stage loader sets.
constexpr EFI_GUID MOK_STATE_VENDOR_GUID = {
    0x605DAB50, 0xE046, 0x4300, {0xAB, 0xB6, 0x3D, 0xD8, 0x10, 0xDD, 0x8B, 0x23}};

// Which runtime services still work once boot services are gone.
constexpr EFI_GUID EFI_RT_PROPERTIES_TABLE_GUID = {
    0xEB66918A, 0x7EEF, 0x402A, {0x84, 0x2E, 0x93, 0x1D, 0x21, 0xC3, 0x8A, 0xE9}};

struct EFI_RT_PROPERTIES_TABLE {
    uint16_t Version;
    uint16_t Length;
    uint32_t RuntimeServicesSupported;
};
static_assert(offsetof(EFI_RT_PROPERTIES_TABLE, RuntimeServicesSupported) == 4);

constexpr uint32_t EFI_RT_SUPPORTED_SET_VIRTUAL_ADDRESS_MAP = 0x80;
