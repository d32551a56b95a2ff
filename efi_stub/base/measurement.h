// Measurements into the TPM, logged as tagged events.
#pragma once

#include "uefi/types.h"

// The rows of tagged_event_table.
enum tagged_event : uint32_t {
    event_initrd = 0,
    event_load_options = 1,
};

// Has the firmware hash the range, extend the row's register and log the event. Gives
// EFI_UNSUPPORTED in silence when the firmware cannot measure, and warns of any other failure.
EFI_STATUS measure_tagged_region(uint32_t address, uint32_t size, tagged_event row);
