#include "efi_stub/base/measurement.h"

#include "efi_stub/base/console.h"
#include "efi_stub/base/pool.h"
#include "lib/address.h"
#include "uefi/measurement.h"

#include <cstring>

namespace {

struct tagged_event_row {
    uint32_t pcr_index;
    uint32_t event_id;
    uint32_t description_size; // with the NUL
    char description[52];
};
static_assert(sizeof(tagged_event_row) == 64);

#define DESCRIBED(text) sizeof(text), text

constexpr tagged_event_row tagged_event_table[] = {
    {9, 0x8F3B22EC, DESCRIBED("Quarn initrd")},
    {9, 0x8F3B22ED, DESCRIBED("LOADED_IMAGE::LoadOptions")},
};

// The description follows.
struct [[gnu::packed]] measurement_event {
    EFI_TCG2_EVENT event;
    TCG_PCClientTaggedEvent tag;
};
static_assert(sizeof(measurement_event) == 26);

EFI_STATUS extend(measurement_protocol& protocol, uint32_t index, const tagged_event_row& row,
                  uint32_t address, uint32_t size)
{
    const uint32_t event_size = add_saturating(sizeof(measurement_event), row.description_size);
    pool_ptr<measurement_event> record;
    if (const EFI_STATUS status = record.allocate(EfiLoaderData, event_size); status != EFI_SUCCESS)
        return status;

    *record = {
        {event_size,
         {sizeof(EFI_TCG2_EVENT_HEADER), EFI_TCG2_EVENT_HEADER_VERSION, index, EV_EVENT_TAG}},
        {row.event_id, row.description_size}};
    memcpy(record.get() + 1, row.description, row.description_size);
    return protocol.HashLogExtendEvent(&protocol, 0, address, size, &record->event);
}

} // namespace

EFI_STATUS measure_tagged_region(uint32_t address, uint32_t size, tagged_event row)
{
    const tagged_event_row& event = tagged_event_table[row];
    uint32_t index = event.pcr_index;
    EFI_STATUS status = EFI_SUCCESS;

    EFI_TCG2_PROTOCOL* tpm = nullptr;
    locate_protocol(tpm);
    measurement_protocol* protocol = tpm;
    if (protocol == nullptr) {
        EFI_CC_MEASUREMENT_PROTOCOL* confidential = nullptr;
        locate_protocol(confidential);
        if (confidential == nullptr)
            return EFI_UNSUPPORTED;
        index = 0;
        status = confidential->MapPcrToMrIndex(confidential, event.pcr_index, &index);
        protocol = confidential;
    }

    if (status == EFI_SUCCESS)
        status = extend(*protocol, index, event, address, size);
    if (status != EFI_SUCCESS)
        PRINT_WARNING("Failed to measure data for event %d: 0x%lx", row, status);
    return status;
}
