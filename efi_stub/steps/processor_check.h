#pragma once

#include "uefi/types.h"

// Installs the processor_mode_record, and refuses a processor without LPAE, which the kernel needs.
// A failure is printed and keeps nothing.
EFI_STATUS check_cpu_and_record_state();

// Completes that record. Calls no firmware.
void record_cpu_state_after_exit();
