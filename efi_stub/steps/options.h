// The options of the command line that the stub itself obeys.
#pragma once

#include "uefi/types.h"

extern bool flag_noinitrd;
extern bool flag_novamap;         // the runtime services keep their physical addresses
extern bool flag_disable_pci_dma; // bridges stop mastering the bus before the exit

// These are accepted and recorded, but nothing in this image depends on them.
extern bool flag_nokaslr;
extern bool flag_nochunk;
extern bool flag_reserved0;

// Applies each option in its turn, up to a "--". What is unknown is the kernel's business. Fails
// only when there is no memory for a copy of the line.
EFI_STATUS apply_command_line_options(const char* line);

bool option_flag0_clear();
