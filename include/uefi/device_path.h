#pragma once

#include "uefi/types.h"

// The head of a node of a path. Nodes follow each other at any alignment.
struct [[gnu::packed]] EFI_DEVICE_PATH_PROTOCOL {
    uint8_t Type;
    uint8_t SubType;
    uint16_t Length; // of the whole node
};
static_assert(sizeof(EFI_DEVICE_PATH_PROTOCOL) == 4);

constexpr uint8_t MEDIA_DEVICE_PATH = 0x04;
constexpr uint8_t MEDIA_VENDOR_DP = 0x03;   // a GUID follows the head
constexpr uint8_t MEDIA_FILEPATH_DP = 0x04; // a name follows the head, with its NUL

constexpr uint8_t END_DEVICE_PATH_TYPE = 0x7F;
constexpr uint8_t END_ENTIRE_DEVICE_PATH_SUBTYPE = 0xFF;

constexpr EFI_GUID EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL_GUID = {
    0x05C99A21, 0xC70F, 0x4AD2, {0x8A, 0x5F, 0x35, 0xDF, 0x33, 0x43, 0xF5, 0x1E}};

struct EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL {
    static constexpr const EFI_GUID& guid = EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL_GUID;

    EFI_UNUSED_MEMBER ConvertTextToDeviceNode;
    // The path is pool memory, for the caller to free.
    EFI_DEVICE_PATH_PROTOCOL* (*ConvertTextToDevicePath)(const CHAR16* text);
};
