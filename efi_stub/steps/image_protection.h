#pragma once

#include <cstdint>

// Makes the first `code_size` bytes of a region read-only and executable, and the rest not
// executable, where the firmware can. Warns of a failure, and undoes nothing.
void protect_image_regions(uint32_t base, uint32_t size, uint32_t code_size);
