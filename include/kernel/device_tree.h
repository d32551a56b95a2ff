// The device-tree properties that the image and the Quarn kernel have in common.
#pragma once

// Read on the classic road, to find the start of RAM.
#define QUARN_FDT_USABLE_MEMORY "quarn,usable-memory"             // in a memory node, over "reg"
#define QUARN_FDT_USABLE_MEMORY_RANGE "quarn,usable-memory-range" // in /chosen
