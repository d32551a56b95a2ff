// A kernel that only reports what it was handed, and powers off.

#include "arm/cp15.h"
#include "arm/psr.h"
#include "efi_stub/base/numbers.h"
#include "efi_stub/base/system_registers.h"
#include "lib/address.h"
#include "tests/sample_kernel/report.h"
#include "tests/sample_kernel/uefi_report.h"

#include <cstring>
#include <libfdt.h>

extern "C" {
extern const uint8_t kernel_start[];
extern const uint32_t kernel_length;
uint32_t read_midr();
uint32_t read_id_pfr1();
uint64_t read_cntvct();
}

namespace {

bool has_generic_timer()
{
    constexpr uint32_t cpuid_scheme = 0xF0000;
    constexpr uint32_t timer_field = 0xF0000;
    // The order matters: ID_PFR1 is read only if bits 19 to 16 of MIDR are all ones, which says
    // that the identification registers exist. A MIDR of 0x412FC0F1 passes this test.
    return (read_midr() & cpuid_scheme) == cpuid_scheme && (read_id_pfr1() & timer_field) != 0;
}

void report_processor(uint32_t cpsr)
{
    const uint32_t mode = cpsr & PSR_MODE_MASK;
    report("mode", mode == PSR_MODE_HYP ? "HYP" : mode == PSR_MODE_SVC ? "SVC" : "other");
    report("IRQ", (cpsr & PSR_I) != 0 ? "masked" : "open");
    report("FIQ", (cpsr & PSR_F) != 0 ? "masked" : "open");

    // HSCTLR can be read in HYP mode only. There the two registers are merged, so a bit that is
    // set in either is reported as on.
    const uint32_t control = read_sctlr() | (mode == PSR_MODE_HYP ? read_hsctlr() : 0);
    report("MMU", (control & SCTLR_M) != 0 ? "on" : "off");
    report("data cache", (control & SCTLR_C) != 0 ? "on" : "off");
}

// With "peek=ADDRESS", also reports the word there: the way to see a device's register.
void report_bootargs(const char* bootargs)
{
    report("bootargs", bootargs);
    if (const char* peek = strstr(bootargs, "peek=")) {
        const uint64_t address =
            parse_unsigned_auto_base(peek + strlen("peek="), nullptr, auto_base);
        // The volatile read happens exactly once and as a whole word, as a device register may
        // need.
        report_number("peek", *pointer_at<volatile uint32_t>(address));
    }
}

void report_tree(const void* tree)
{
    report_bytes("tree size and CRC-32", tree, fdt_totalsize(tree));
    if (const void* model = fdt_getprop(tree, 0, "model", nullptr))
        report("model", static_cast<const char*>(model));

    // Without this node the offset is negative; fdt_getprop then gives null and the boot arguments
    // are left out.
    const int chosen = fdt_path_offset(tree, "/chosen");
    if (const void* bootargs = fdt_getprop(tree, chosen, "bootargs", nullptr))
        report_bootargs(static_cast<const char*>(bootargs));
    report_uefi(tree, chosen);
}

} // namespace

extern "C" [[noreturn]] void kernel_main(uint32_t r0, uint32_t r1, uint32_t r2, uint32_t cpsr)
{
    // The counter is read before the slower reporting, and only where the timer exists, because
    // elsewhere the instruction is undefined.
    if (has_generic_timer())
        report_number("timer ticks since reset", read_cntvct());

    report_number("address", address_of(kernel_start));
    report_bytes("own size and CRC-32", kernel_start, kernel_length);
    report("r0 r1 r2", {r0, r1, r2});
    report_processor(cpsr);
    // r2 may be 0 or point to something other than a tree. The header is checked first, since
    // report_tree relies on the size stored in it.
    if (r2 != 0 && fdt_check_header(pointer_at(r2)) == 0)
        report_tree(pointer_at(r2));
    power_off();
}
