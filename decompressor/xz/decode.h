#pragma once

#include <cstdint>

// Decodes the XZ stream at the start of the input straight into the output, and touches no byte
// outside the output's room. Gives 0, or -1 after it has told `error` what went wrong.
int decode_xz_buffer(const uint8_t* input, uint32_t input_size, uint8_t* output,
                     uint32_t output_room, void (*error)(const char* message));
