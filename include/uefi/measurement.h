// Measuring into a TPM, or into the registers of a confidential-computing platform.
#pragma once

#include "uefi/types.h"

constexpr uint32_t EFI_TCG2_EVENT_LOG_FORMAT_TCG_1_2 = 1;
constexpr uint32_t EFI_TCG2_EVENT_LOG_FORMAT_TCG_2 = 2;

constexpr uint32_t EV_NO_ACTION = 3;
constexpr uint32_t EV_EVENT_TAG = 6;

constexpr uint16_t EFI_TCG2_EVENT_HEADER_VERSION = 1;

struct [[gnu::packed]] EFI_TCG2_EVENT_HEADER {
    uint32_t HeaderSize;
    uint16_t HeaderVersion;
    uint32_t PCRIndex; // MrIndex in an EFI_CC_EVENT, which is otherwise the same
    uint32_t EventType;
};
static_assert(sizeof(EFI_TCG2_EVENT_HEADER) == 14);

// The event's data follows, and counts in Size.
struct [[gnu::packed]] EFI_TCG2_EVENT {
    uint32_t Size;
    EFI_TCG2_EVENT_HEADER Header;
};
static_assert(sizeof(EFI_TCG2_EVENT) == 18);

// The data of an EV_EVENT_TAG. taggedEventData follows.
struct [[gnu::packed]] TCG_PCClientTaggedEvent {
    uint32_t taggedEventID;
    uint32_t taggedEventDataSize;
};

// clang-format off
// The members with which both protocols begin.
struct measurement_protocol {
    EFI_UNUSED_MEMBER GetCapability;
    EFI_STATUS (*GetEventLog)(measurement_protocol*, uint32_t format,
                              EFI_PHYSICAL_ADDRESS* location, EFI_PHYSICAL_ADDRESS* last_entry,
                              BOOLEAN* truncated);
    EFI_STATUS (*HashLogExtendEvent)(measurement_protocol*, uint64_t flags,
                                     EFI_PHYSICAL_ADDRESS address, uint64_t size,
                                     EFI_TCG2_EVENT* event);
};
// clang-format on

constexpr EFI_GUID EFI_TCG2_PROTOCOL_GUID = {
    0x607F766C, 0x7455, 0x42BE, {0x93, 0x0B, 0xE4, 0xD7, 0x6D, 0xB2, 0x72, 0x0F}};

struct EFI_TCG2_PROTOCOL : measurement_protocol {
    static constexpr const EFI_GUID& guid = EFI_TCG2_PROTOCOL_GUID;
};

constexpr EFI_GUID EFI_CC_MEASUREMENT_PROTOCOL_GUID = {
    0x96751A3D, 0x72F4, 0x41A6, {0xA7, 0x94, 0xED, 0x5D, 0x0E, 0x67, 0xAE, 0x6B}};

struct EFI_CC_MEASUREMENT_PROTOCOL : measurement_protocol {
    static constexpr const EFI_GUID& guid = EFI_CC_MEASUREMENT_PROTOCOL_GUID;

    EFI_STATUS (*MapPcrToMrIndex)(EFI_CC_MEASUREMENT_PROTOCOL*, uint32_t pcr, uint32_t* index);
};
static_assert(sizeof(EFI_CC_MEASUREMENT_PROTOCOL) == 16);
