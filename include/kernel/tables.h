// The configuration tables that the EFI stub installs for the kernel, each under its GUID. All
// numbers are little-endian.
#pragma once

#include "uefi/memory.h"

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

// The framebuffer that the firmware left switched on.
constexpr EFI_GUID QUARN_EFI_FRAMEBUFFER_RECORD_GUID = {
    0xE03FC20A, 0x85DC, 0x406E, {0xB9, 0x0E, 0x4A, 0xB5, 0x02, 0x37, 0x1D, 0x95}};

constexpr uint8_t FRAMEBUFFER_VIDEO_TYPE = 0x70;
constexpr uint32_t FRAMEBUFFER_FILLED = 1 << 0;
constexpr uint32_t FRAMEBUFFER_HAS_BASE_HIGH = 1 << 1;

struct [[gnu::packed]] framebuffer_record {
    uint8_t zero_00[0x0F];
    uint8_t video_type;
    uint8_t zero_10[0x02];
    uint16_t width;
    uint16_t height;
    uint16_t depth; // bits per pixel
    uint32_t base_low;
    uint32_t size;
    uint8_t zero_20[0x04];
    uint16_t line_bytes;
    uint8_t red_width, red_shift;
    uint8_t green_width, green_shift;
    uint8_t blue_width, blue_shift;
    uint8_t reserved_width, reserved_shift;
    uint8_t zero_2e[0x04];
    uint16_t always_one;
    uint8_t zero_34[0x02];
    uint32_t flags;
    uint32_t base_high;
    uint8_t zero_3e[0x02];
};
static_assert(offsetof(framebuffer_record, line_bytes) == 0x24);
static_assert(offsetof(framebuffer_record, flags) == 0x36);
static_assert(sizeof(framebuffer_record) == 64);

// Random bytes. The GUID is also the vendor of the variable "RandomSeed".
constexpr EFI_GUID QUARN_EFI_SEED_RECORD_GUID = {
    0x1CE1E5BC, 0x7CEB, 0x42F2, {0x81, 0xE5, 0x8A, 0xAD, 0xF1, 0x80, 0xF5, 0x7B}};

struct seed_record {
    uint32_t seed_size;
    uint8_t seed_bytes[];
};
static_assert(sizeof(seed_record) == 4);

// The firmware's log of measurements, as it was before the initrd was measured.
constexpr EFI_GUID QUARN_EFI_EVENT_LOG_COPY_GUID = {
    0xB7799CB0, 0xECA2, 0x4943, {0x96, 0x67, 0x1F, 0xAE, 0x07, 0xB7, 0x47, 0xFA}};

struct event_log_copy {
    uint32_t log_size;
    uint32_t final_events_size; // the bytes of events that the final-events table held by then
    uint8_t log_format;         // 1 for TCG 1.2, 2 for crypto-agile
    uint8_t log_bytes[];
};
static_assert(offsetof(event_log_copy, log_bytes) == 9);
static_assert(sizeof(event_log_copy) == 12);
