#pragma once

#include "uefi/types.h"

// Installs a seed_record with bytes from the firmware's generator, from the variable "RandomSeed",
// which it deletes, and from an earlier loader's record, which it replaces. After a failure that
// record stays as it was. No seed byte is left in memory that goes back to the firmware.
EFI_STATUS install_seed_table();

// Fills a buffer from the firmware's generator, with its default algorithm.
EFI_STATUS fill_from_rng(uint32_t size, uint8_t* buffer);
