#pragma once

#include "kernel/tables.h"

// Sees each memory map just before boot services are left with it. It must not allocate, free or
// print: that would change the map.
using memory_map_hook = EFI_STATUS (*)(memory_map_record& map, void* context);

// Installs the final memory map and leaves boot services, with a second attempt if the map was
// stale. Once there was an attempt, the map stays installed whatever happens.
EFI_STATUS leave_boot_services(EFI_HANDLE image_handle, void* context, memory_map_hook hook);
