#include "image/halt.h"

#include "decompressor/print_text.h"

void halt_with_message(const char* message)
{
    print_text("\n\n");
    print_text(message);
    print_text("\n\n -- System halted");
    for (;;)
        asm volatile(""); // the compiler may assume that a loop without effects ends
}

void report_division_by_zero()
{
    halt_with_message("Attempting division by 0!");
}

void report_bounds_overflow(uint32_t, uint32_t, uint32_t)
{
    halt_with_message("detected buffer overflow");
}
