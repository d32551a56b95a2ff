#pragma once

#include "uefi/device_path.h"
#include "uefi/memory.h"

constexpr uint32_t EVT_TIMER = 0x80000000;

enum EFI_TIMER_DELAY : uint32_t {
    TimerRelative = 2,
};

enum EFI_LOCATE_SEARCH_TYPE : uint32_t {
    ByProtocol = 2,
};

// clang-format off
struct EFI_BOOT_SERVICES {
    EFI_TABLE_HEADER Hdr;
    EFI_UNUSED_MEMBER RaiseTPL, RestoreTPL;

    EFI_STATUS (*AllocatePages)(EFI_ALLOCATE_TYPE, EFI_MEMORY_TYPE, UINTN pages,
                                EFI_PHYSICAL_ADDRESS* address);
    EFI_STATUS (*FreePages)(EFI_PHYSICAL_ADDRESS address, UINTN pages);
    EFI_STATUS (*GetMemoryMap)(UINTN* size, EFI_MEMORY_DESCRIPTOR* map, UINTN* key,
                               UINTN* descriptor_size, uint32_t* descriptor_version);
    EFI_STATUS (*AllocatePool)(EFI_MEMORY_TYPE, UINTN size, void** block);
    EFI_STATUS (*FreePool)(void* block);

    EFI_STATUS (*CreateEvent)(uint32_t type, UINTN notify_tpl, void (*notify)(EFI_EVENT, void*),
                              void* context, EFI_EVENT* event);
    EFI_STATUS (*SetTimer)(EFI_EVENT, EFI_TIMER_DELAY, uint64_t units_of_100_ns);
    EFI_STATUS (*WaitForEvent)(UINTN count, EFI_EVENT* events, UINTN* index);
    EFI_UNUSED_MEMBER SignalEvent;
    EFI_STATUS (*CloseEvent)(EFI_EVENT);
    EFI_UNUSED_MEMBER CheckEvent;

    EFI_UNUSED_MEMBER InstallProtocolInterface, ReinstallProtocolInterface;
    EFI_UNUSED_MEMBER UninstallProtocolInterface;
    EFI_STATUS (*HandleProtocol)(EFI_HANDLE, const EFI_GUID* protocol, void** interface);
    EFI_UNUSED_MEMBER Reserved, RegisterProtocolNotify;
    EFI_STATUS (*LocateHandle)(EFI_LOCATE_SEARCH_TYPE, const EFI_GUID* protocol, void* key,
                               UINTN* size, EFI_HANDLE* handles);
    EFI_STATUS (*LocateDevicePath)(const EFI_GUID* protocol, const EFI_DEVICE_PATH_PROTOCOL** path,
                                   EFI_HANDLE* device);
    EFI_STATUS (*InstallConfigurationTable)(const EFI_GUID*, void* table);

    EFI_UNUSED_MEMBER LoadImage, StartImage, Exit, UnloadImage;
    EFI_STATUS (*ExitBootServices)(EFI_HANDLE image, UINTN map_key);

    EFI_UNUSED_MEMBER GetNextMonotonicCount;
    EFI_STATUS (*Stall)(UINTN microseconds);
    EFI_UNUSED_MEMBER SetWatchdogTimer, ConnectController;
    EFI_STATUS (*DisconnectController)(EFI_HANDLE controller, EFI_HANDLE driver, EFI_HANDLE child);

    EFI_UNUSED_MEMBER OpenProtocol, CloseProtocol, OpenProtocolInformation;
    EFI_UNUSED_MEMBER ProtocolsPerHandle, LocateHandleBuffer;
    EFI_STATUS (*LocateProtocol)(const EFI_GUID* protocol, void* registration, void** interface);
};
// clang-format on
static_assert(offsetof(EFI_BOOT_SERVICES, AllocatePages) == 0x20);
static_assert(offsetof(EFI_BOOT_SERVICES, FreePool) == 0x30);
static_assert(offsetof(EFI_BOOT_SERVICES, SetTimer) == 0x38);
static_assert(offsetof(EFI_BOOT_SERVICES, WaitForEvent) == 0x3C);
static_assert(offsetof(EFI_BOOT_SERVICES, CloseEvent) == 0x44);
static_assert(offsetof(EFI_BOOT_SERVICES, HandleProtocol) == 0x58);
static_assert(offsetof(EFI_BOOT_SERVICES, ExitBootServices) == 0x80);
static_assert(offsetof(EFI_BOOT_SERVICES, Stall) == 0x88);
static_assert(offsetof(EFI_BOOT_SERVICES, DisconnectController) == 0x94);
static_assert(offsetof(EFI_BOOT_SERVICES, LocateProtocol) == 0xAC);
