#include "tests/sample_kernel/uefi_report.h"

#include "efi_stub/base/memory_map.h"
#include "kernel/device_tree.h"
#include "lib/unaligned.h"
#include "tests/sample_kernel/report.h"
#include "uefi/event_log.h"
#include "uefi/system_table.h"

#include <cstring>
#include <libfdt.h>
#include <span>

namespace {

// 0 for a property that is missing or has another length.
uint64_t read_number(const void* tree, int node, const char* name, int cells)
{
    int length = 0;
    const auto* value = static_cast<const fdt32_t*>(fdt_getprop(tree, node, name, &length));
    uint64_t number = 0;
    for (int i = 0; length == 4 * cells && i < cells; ++i)
        number = number << 32 | fdt32_to_cpu(value[i]);
    return number;
}

bool lies_in(const EFI_MEMORY_DESCRIPTOR& region, uint64_t start, const void* pointer)
{
    return address_of(pointer) - start < region.NumberOfPages * EFI_PAGE_SIZE;
}

// The firmware has changed its own pointers to the virtual addresses that it was given.
template <typename T>
T* to_physical(const descriptor_range& map, T* pointer)
{
    for (const EFI_MEMORY_DESCRIPTOR& region : map)
        if (is_runtime(region) && lies_in(region, region.VirtualStart, pointer))
            return pointer_at<T>(address_of(pointer) - region.VirtualStart + region.PhysicalStart);
    return pointer;
}

void report_memory_map(const descriptor_range& map, const void* tree)
{
    for (const EFI_MEMORY_DESCRIPTOR& region : map) {
        if (is_runtime(region))
            report("runtime region, its pages and virtual address",
                   {region.PhysicalStart, region.NumberOfPages, region.VirtualStart});
        if (lies_in(region, region.PhysicalStart, reinterpret_cast<const void*>(report_uefi)))
            report_number("memory type of the kernel", region.Type);
        if (lies_in(region, region.PhysicalStart, tree))
            report_number("memory type of the tree", region.Type);
    }
}

uint64_t big_endian(const uint8_t* bytes)
{
    return __builtin_bswap64(read_little_endian<uint64_t>(bytes));
}

// Reports the tagged events of a crypto-agile log, each with its SHA-256 digest.
void report_event_log(const event_log_copy& log)
{
    constexpr uint16_t sha256 = 0x000B;
    report("event log format", {log.log_format});
    const auto& first = *reinterpret_cast<const TCG_PCR_EVENT*>(log.log_bytes);
    const auto& spec = *reinterpret_cast<const TCG_EfiSpecIDEventStruct*>(&first + 1);
    const std::span algorithms(reinterpret_cast<const TCG_EfiSpecIdEventAlgorithmSize*>(&spec + 1),
                               spec.numberOfAlgorithms);

    const uint8_t* next = log.log_bytes + sizeof(first) + first.EventSize;
    while (next < log.log_bytes + log.log_size) {
        const auto& event = *reinterpret_cast<const TCG_PCR_EVENT2*>(next);
        next += sizeof(event);
        const uint8_t* digest = nullptr;
        for (uint32_t i = 0; i < event.count; ++i) {
            const auto id = read_little_endian<uint16_t>(next);
            next += sizeof(id);
            digest = id == sha256 ? next : digest;
            for (const auto& algorithm : algorithms)
                next += algorithm.algorithmId == id ? algorithm.digestSize : 0;
        }

        const uint8_t* const data = next + sizeof(uint32_t);
        if (event.EventType == EV_EVENT_TAG && digest != nullptr) {
            report("tagged event",
                   reinterpret_cast<const char*>(data) + sizeof(TCG_PCClientTaggedEvent));
            report("its register and id", {event.PCRIndex, read_little_endian<uint32_t>(data)});
            report("its SHA-256", {big_endian(digest), big_endian(digest + 8),
                                   big_endian(digest + 16), big_endian(digest + 24)});
        }
        next = data + read_little_endian<uint32_t>(next);
    }
    report("event log ends with an event", next == log.log_bytes + log.log_size ? "yes" : "no");
}

template <typename Record>
const Record* record_of(const EFI_CONFIGURATION_TABLE& table, const EFI_GUID& guid)
{
    return memcmp(&table.VendorGuid, &guid, sizeof(guid)) == 0
               ? static_cast<const Record*>(table.VendorTable)
               : nullptr;
}

void report_table(const EFI_CONFIGURATION_TABLE& table)
{
    if (const auto* map = record_of<memory_map_record>(table, QUARN_EFI_EXIT_MEMORY_MAP_GUID))
        report("memory map by its table", {address_of(map + 1), map->descriptor_bytes,
                                           map->descriptor_size, map->descriptor_version});
    if (const auto* cpu = record_of<processor_mode_record>(table, QUARN_EFI_PROCESSOR_MODE_GUID))
        report("CPSR and SCTLR at entry and hand-off",
               {cpu->entry_cpsr, cpu->entry_sctlr, cpu->handoff_cpsr, cpu->handoff_sctlr});
    if (const auto* list = record_of<reservation_list_head>(table, QUARN_EFI_RESERVATION_LIST_GUID))
        report("reservation list", {list->words[0], list->words[1], list->double_word});
    if (const auto* initrd = record_of<initrd_record>(table, QUARN_EFI_INITRD_MEDIA_GUID))
        report_bytes("initrd size and CRC-32", pointer_at(initrd->base), initrd->size);
    if (const auto* seed = record_of<seed_record>(table, QUARN_EFI_SEED_RECORD_GUID))
        report_bytes("seed size and CRC-32", seed->seed_bytes, seed->seed_size);
    if (const auto* frame =
            record_of<framebuffer_record>(table, QUARN_EFI_FRAMEBUFFER_RECORD_GUID)) {
        report("framebuffer width, height and depth", {frame->width, frame->height, frame->depth});
        report("framebuffer base, size and flags", {frame->base_low, frame->size, frame->flags});
    }
    if (const auto* log = record_of<event_log_copy>(table, QUARN_EFI_EVENT_LOG_COPY_GUID))
        report_event_log(*log);
    if (const auto* events =
            record_of<EFI_TCG2_FINAL_EVENTS_TABLE>(table, EFI_TCG2_FINAL_EVENTS_TABLE_GUID))
        report_number("final events of the firmware", events->NumberOfEvents);
}

} // namespace

void report_uefi(const void* tree, int chosen)
{
    const auto* const system =
        pointer_at<const EFI_SYSTEM_TABLE>(read_number(tree, chosen, QUARN_FDT_SYSTEM_TABLE, 2));
    if (system == nullptr || system->Hdr.Signature != EFI_SYSTEM_TABLE_SIGNATURE)
        return;
    report_number("reservations in the tree", fdt_num_mem_rsv(tree));

    const uint64_t start = read_number(tree, chosen, QUARN_FDT_MMAP_START, 2);
    const uint32_t size = read_number(tree, chosen, QUARN_FDT_MMAP_SIZE, 1);
    const uint32_t stride = read_number(tree, chosen, QUARN_FDT_MMAP_DESC_SIZE, 1);
    report("memory map by the tree",
           {start, size, stride, read_number(tree, chosen, QUARN_FDT_MMAP_DESC_VER, 1)});
    const descriptor_range map(pointer_at<EFI_MEMORY_DESCRIPTOR>(start), size, stride);
    report_memory_map(map, tree);

    report("runtime services, virtual and physical",
           {address_of(system->RuntimeServices),
            address_of(to_physical(map, system->RuntimeServices))});
    for (const EFI_CONFIGURATION_TABLE& table :
         std::span(to_physical(map, system->ConfigurationTable), system->NumberOfTableEntries))
        report_table(table);
}
