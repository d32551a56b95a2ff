// The processor's registers that the stub reads.
#pragma once

#include <cstdint>

extern "C" {
uint32_t read_cpsr();
uint32_t read_sctlr();
uint32_t read_hsctlr(); // only in HYP mode
uint32_t read_id_mmfr0();
}
