// The device-tree properties that the image and the Quarn kernel have in common.
#pragma once

// Read on the classic road, to find the start of RAM.
#define QUARN_FDT_USABLE_MEMORY "quarn,usable-memory"             // in a memory node, over "reg"
#define QUARN_FDT_USABLE_MEMORY_RANGE "quarn,usable-memory-range" // in /chosen

// Written into /chosen on the UEFI road, as big-endian numbers.
#define QUARN_FDT_SYSTEM_TABLE "quarn,uefi-system-table"     // u64: the EFI_SYSTEM_TABLE
#define QUARN_FDT_MMAP_START "quarn,uefi-mmap-start"         // u64: the final map's descriptors
#define QUARN_FDT_MMAP_SIZE "quarn,uefi-mmap-size"           // u32: their size in bytes
#define QUARN_FDT_MMAP_DESC_SIZE "quarn,uefi-mmap-desc-size" // u32: the size of one
#define QUARN_FDT_MMAP_DESC_VER "quarn,uefi-mmap-desc-ver"   // u32: their version
