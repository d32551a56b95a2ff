#include "efi_stub/steps/event_log.h"

#include "efi_stub/base/console.h"
#include "efi_stub/base/pool.h"
#include "kernel/tables.h"
#include "lib/address.h"
#include "lib/unaligned.h"
#include "uefi/event_log.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace {

// The first event of a crypto-agile log, which tells the sizes of all digests.
struct [[gnu::packed]] spec_id_event {
    TCG_PCR_EVENT event;
    TCG_EfiSpecIDEventStruct data;
    TCG_EfiSpecIdEventAlgorithmSize digestSizes[];
};
static_assert(offsetof(spec_id_event, digestSizes) == 60);

// An event's size is 0 when it cannot be told, or does not fit 32 bits.
constexpr uint32_t unsized = 0;

uint32_t event_size(uint32_t head_size, uint32_t data_size)
{
    return data_size <= UINT32_MAX - head_size ? head_size + data_size : unsized;
}

bool is_valid(const spec_id_event& spec)
{
    constexpr char signature[sizeof(spec.data.signature)] = "Spec ID Event03";
    return spec.event.PCRIndex == 0 && spec.event.EventType == EV_NO_ACTION &&
           std::ranges::all_of(spec.event.Digest, [](uint8_t byte) { return byte == 0; }) &&
           memcmp(spec.data.signature, signature, sizeof(signature)) == 0 &&
           spec.data.numberOfAlgorithms != 0;
}

const TCG_EfiSpecIdEventAlgorithmSize* find_algorithm(const spec_id_event& spec, uint16_t id)
{
    for (const auto& algorithm : std::span(&spec.digestSizes[0], spec.data.numberOfAlgorithms))
        if (algorithm.algorithmId == id)
            return &algorithm;
    return nullptr;
}

uint32_t crypto_agile_event_size(const spec_id_event& spec, uint32_t address)
{
    const auto& event = *pointer_at<const TCG_PCR_EVENT2>(address);
    if (!is_valid(spec) || event.count != spec.data.numberOfAlgorithms)
        return unsized;

    const auto* const bytes = pointer_at<const uint8_t>(address);
    uint32_t offset = sizeof(event);
    for (uint32_t digests = event.count; digests > 0; --digests) {
        const auto* const algorithm =
            find_algorithm(spec, read_little_endian<uint16_t>(bytes + offset));
        if (algorithm == nullptr)
            return unsized;
        offset = add_saturating(offset, sizeof(uint16_t) + algorithm->digestSize);
        if (offset > UINT32_MAX - sizeof(uint32_t))
            return unsized;
    }

    const auto data_size = read_little_endian<uint32_t>(bytes + offset);
    if (event.EventType == 0 && data_size == 0)
        return unsized;
    return event_size(offset + sizeof(data_size), data_size);
}

// A last event that cannot be sized is left out. Gives UINT32_MAX for a log that no size fits.
uint32_t log_size(uint32_t format, uint32_t location, uint32_t last_entry)
{
    if (last_entry < location)
        return UINT32_MAX;
    const uint32_t last_size =
        format == EFI_TCG2_EVENT_LOG_FORMAT_TCG_2
            ? crypto_agile_event_size(*pointer_at<spec_id_event>(location), last_entry)
            : event_size(sizeof(TCG_PCR_EVENT), pointer_at<TCG_PCR_EVENT>(last_entry)->EventSize);
    return add_saturating(last_entry - location, last_size);
}

// Counts up to the first event that cannot be sized.
uint32_t final_events_size(const spec_id_event& spec, const EFI_TCG2_FINAL_EVENTS_TABLE& table)
{
    const uint32_t first = address_of(&table + 1);
    uint32_t next = first;
    for (auto events = static_cast<uint32_t>(table.NumberOfEvents); events > 0; --events) {
        const uint32_t size = crypto_agile_event_size(spec, next);
        if (size == unsized || size > UINT32_MAX - next)
            break;
        next += size;
    }
    return next - first;
}

void build_event_log_table(uint32_t format, EFI_PHYSICAL_ADDRESS location,
                           EFI_PHYSICAL_ADDRESS last_entry, const void* final_events)
{
    const auto log = static_cast<uint32_t>(location);
    const uint32_t size =
        last_entry != 0 ? log_size(format, log, static_cast<uint32_t>(last_entry)) : 0;
    if (size > UINT32_MAX - sizeof(event_log_copy))
        return;

    pool_ptr<event_log_copy> copy;
    if (copy.allocate(EfiACPIReclaimMemory, sizeof(event_log_copy) + size) != EFI_SUCCESS) {
        PRINT_ERROR("Unable to allocate memory for event log");
        return;
    }
    memset(copy.get(), 0, sizeof(event_log_copy) + size);
    copy->log_size = size;
    if (final_events != nullptr)
        copy->final_events_size =
            final_events_size(*pointer_at<spec_id_event>(log),
                              *static_cast<const EFI_TCG2_FINAL_EVENTS_TABLE*>(final_events));
    copy->log_format = static_cast<uint8_t>(format);
    memcpy(copy->log_bytes, pointer_at(log), size);
    copy.install_for_kernel(QUARN_EFI_EVENT_LOG_COPY_GUID);
}

// Gives false when the firmware has no log of that format. Only a crypto-agile one has final
// events.
bool copy_log(measurement_protocol& protocol, uint32_t format, const EFI_GUID* final_events_guid)
{
    EFI_PHYSICAL_ADDRESS location = 0, last_entry = 0;
    BOOLEAN truncated = false;
    if (protocol.GetEventLog(&protocol, format, &location, &last_entry, &truncated) !=
            EFI_SUCCESS ||
        location == 0)
        return false;
    build_event_log_table(
        format, location, last_entry,
        final_events_guid != nullptr ? find_configuration_table(*final_events_guid) : nullptr);
    return true;
}

} // namespace

void collect_event_log()
{
    EFI_TCG2_PROTOCOL* tpm = nullptr;
    EFI_CC_MEASUREMENT_PROTOCOL* confidential = nullptr;
    if (locate_protocol(tpm) == EFI_SUCCESS) {
        if (!copy_log(*tpm, EFI_TCG2_EVENT_LOG_FORMAT_TCG_2, &EFI_TCG2_FINAL_EVENTS_TABLE_GUID))
            copy_log(*tpm, EFI_TCG2_EVENT_LOG_FORMAT_TCG_1_2, nullptr);
    } else if (locate_protocol(confidential) == EFI_SUCCESS) {
        copy_log(*confidential, EFI_TCG2_EVENT_LOG_FORMAT_TCG_2, &EFI_CC_FINAL_EVENTS_TABLE_GUID);
    }
}
