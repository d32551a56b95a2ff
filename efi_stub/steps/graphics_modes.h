#pragma once

#include "uefi/graphics.h"

// The mode that requested_framebuffer asks of the device. It is the current one when nothing is
// asked, after the modes were listed, and after a message that the request cannot be met.
uint32_t choose_graphics_mode(EFI_GRAPHICS_OUTPUT_PROTOCOL& device);
