// The firmware's log of measurements. Events follow each other at any alignment.
#pragma once

#include "uefi/measurement.h"

// An event of a TCG 1.2 log, and the first of a crypto-agile one. Its data follows.
struct [[gnu::packed]] TCG_PCR_EVENT {
    uint32_t PCRIndex;
    uint32_t EventType;
    uint8_t Digest[20];
    uint32_t EventSize;
};
static_assert(sizeof(TCG_PCR_EVENT) == 32);

// The data of that first event. A TCG_EfiSpecIdEventAlgorithmSize follows for each algorithm.
struct [[gnu::packed]] TCG_EfiSpecIDEventStruct {
    char signature[16];
    uint32_t platformClass;
    uint8_t specVersionMinor, specVersionMajor, specErrata, uintnSize;
    uint32_t numberOfAlgorithms;
};
static_assert(sizeof(TCG_EfiSpecIDEventStruct) == 28);

struct [[gnu::packed]] TCG_EfiSpecIdEventAlgorithmSize {
    uint16_t algorithmId;
    uint16_t digestSize;
};
static_assert(sizeof(TCG_EfiSpecIdEventAlgorithmSize) == 4);

// Any later event. There follow `count` digests, each behind its 16-bit algorithm id, then a 32-bit
// EventSize and the data.
struct [[gnu::packed]] TCG_PCR_EVENT2 {
    uint32_t PCRIndex;
    uint32_t EventType;
    uint32_t count;
};
static_assert(sizeof(TCG_PCR_EVENT2) == 12);

// Holds what is measured after the log was first asked for. TCG_PCR_EVENT2s follow.
struct [[gnu::packed]] EFI_TCG2_FINAL_EVENTS_TABLE {
    uint64_t Version;
    uint64_t NumberOfEvents;
};
static_assert(sizeof(EFI_TCG2_FINAL_EVENTS_TABLE) == 16);

constexpr EFI_GUID EFI_TCG2_FINAL_EVENTS_TABLE_GUID = {
    0x1E2ED096, 0x30E2, 0x4254, {0xBD, 0x89, 0x86, 0x3B, 0xBE, 0xF8, 0x23, 0x25}};

constexpr EFI_GUID EFI_CC_FINAL_EVENTS_TABLE_GUID = {
    0xDD4A4648, 0x2DE7, 0x4665, {0x96, 0x4D, 0x21, 0xD9, 0xEF, 0x5F, 0xB4, 0x46}};
