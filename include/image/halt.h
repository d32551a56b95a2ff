// The ways to stop for good. They use neither the GOT nor bss, so any code may call them at any
// time.
#pragma once

#include <cstdint>

[[noreturn]] void halt_with_message(const char* message);

[[noreturn]] void report_division_by_zero();

// The failure hook for a bounds check. What the check knew of the overflow is not used.
[[noreturn]] void report_bounds_overflow(uint32_t, uint32_t, uint32_t);
