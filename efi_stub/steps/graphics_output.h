// The framebuffer that the kernel starts with.
#pragma once

#include "kernel/tables.h"

// Installs a record of zeros, to be filled in place. Gives nullptr on failure.
framebuffer_record* create_framebuffer_record();

// Removes and frees it. Does nothing for nullptr.
void release_framebuffer_record(framebuffer_record* record);

// Picks one of the devices that carry `protocol`, whose handles take `handles_size` bytes, sets the
// requested mode if it can, and describes the mode that is then current. After a failure the record
// is as it was.
EFI_STATUS configure_graphics_output(framebuffer_record& record, const EFI_GUID& protocol,
                                     UINTN handles_size);
