#pragma once

#include "uefi/system_table.h"

// The PE entry point. Returns only when the boot fails.
extern "C" EFI_STATUS firmware_entry(EFI_HANDLE image_handle, EFI_SYSTEM_TABLE* system_table);
