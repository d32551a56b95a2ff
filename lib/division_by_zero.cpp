// The hooks that the compiler's division routines call when the divisor is 0. Its own would let
// the boot go on with a wrong quotient.

#include "image/halt.h"

extern "C" int __aeabi_idiv0(int)
{
    report_division_by_zero();
}

extern "C" long long __aeabi_ldiv0(long long)
{
    report_division_by_zero();
}
