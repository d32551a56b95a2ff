// The basic types of UEFI, in its binding for 32-bit ARM.
#pragma once

#include <cstddef>
#include <cstdint>

using UINTN = uint32_t;
using BOOLEAN = uint8_t;
using CHAR16 = char16_t;

// UEFI aligns 64-bit members to 8. So does ARM, but not every host that the tests run on.
using UINT64 [[gnu::aligned(8)]] = uint64_t;
using EFI_PHYSICAL_ADDRESS = UINT64;

using EFI_HANDLE = void*;
using EFI_EVENT = void*;

// Holds the place of a member function that is never called from here.
using EFI_UNUSED_MEMBER = void*;

// Constants of this type are never inline: the compiler would reach those through the GOT.
struct EFI_GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(EFI_GUID) == 16);

using EFI_STATUS = UINTN;

constexpr EFI_STATUS EFI_SUCCESS = 0;
constexpr EFI_STATUS EFI_LOAD_ERROR = 0x80000001;
constexpr EFI_STATUS EFI_INVALID_PARAMETER = 0x80000002;
constexpr EFI_STATUS EFI_UNSUPPORTED = 0x80000003;
constexpr EFI_STATUS EFI_BUFFER_TOO_SMALL = 0x80000005;
constexpr EFI_STATUS EFI_NOT_READY = 0x80000006;
constexpr EFI_STATUS EFI_DEVICE_ERROR = 0x80000007;
constexpr EFI_STATUS EFI_OUT_OF_RESOURCES = 0x80000009;
constexpr EFI_STATUS EFI_NOT_FOUND = 0x8000000E;
constexpr EFI_STATUS EFI_TIMEOUT = 0x80000012;

struct EFI_TABLE_HEADER {
    UINT64 Signature;
    uint32_t Revision;
    uint32_t HeaderSize;
    uint32_t CRC32;
    uint32_t Reserved;
};
static_assert(sizeof(EFI_TABLE_HEADER) == 24);
