// Files on volumes, and files that a loader serves.
#pragma once

#include "uefi/device_path.h"

constexpr uint64_t EFI_FILE_MODE_READ = 0x1;

// clang-format off
struct EFI_FILE_PROTOCOL {
    UINT64 Revision;
    EFI_STATUS (*Open)(EFI_FILE_PROTOCOL*, EFI_FILE_PROTOCOL** file, const CHAR16* name,
                       uint64_t mode, uint64_t attributes);
    EFI_STATUS (*Close)(EFI_FILE_PROTOCOL*);
    EFI_UNUSED_MEMBER Delete;
    EFI_STATUS (*Read)(EFI_FILE_PROTOCOL*, UINTN* size, void* buffer);
    EFI_UNUSED_MEMBER Write, GetPosition, SetPosition;
    EFI_STATUS (*GetInfo)(EFI_FILE_PROTOCOL*, const EFI_GUID* kind, UINTN* size, void* buffer);
};
// clang-format on
static_assert(offsetof(EFI_FILE_PROTOCOL, Close) == 0x0C);
static_assert(offsetof(EFI_FILE_PROTOCOL, GetInfo) == 0x24);

constexpr EFI_GUID EFI_FILE_INFO_ID = {
    0x09576E92, 0x6D3F, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};

// The file's name follows.
struct EFI_FILE_INFO {
    UINT64 Size;
    UINT64 FileSize;
    UINT64 PhysicalSize;
    uint8_t CreateTime[16], LastAccessTime[16], ModificationTime[16];
    UINT64 Attribute;
};
static_assert(sizeof(EFI_FILE_INFO) == 80);

constexpr uint64_t EFI_FILE_DIRECTORY = 0x10;

constexpr EFI_GUID EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID = {
    0x964E5B22, 0x6459, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};

struct EFI_SIMPLE_FILE_SYSTEM_PROTOCOL {
    static constexpr const EFI_GUID& guid = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID;

    UINT64 Revision;
    EFI_STATUS (*OpenVolume)(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL*, EFI_FILE_PROTOCOL** root);
};

constexpr EFI_GUID EFI_LOAD_FILE2_PROTOCOL_GUID = {
    0x4006C0C1, 0xFCB3, 0x403E, {0x99, 0x6D, 0x4A, 0x6C, 0x87, 0x24, 0xE0, 0x6D}};

// clang-format off
struct EFI_LOAD_FILE2_PROTOCOL {
    static constexpr const EFI_GUID& guid = EFI_LOAD_FILE2_PROTOCOL_GUID;

    EFI_STATUS (*LoadFile)(EFI_LOAD_FILE2_PROTOCOL*, const EFI_DEVICE_PATH_PROTOCOL* path,
                           BOOLEAN boot_policy, UINTN* size, void* buffer);
};
// clang-format on
