#include "efi_stub/steps/processor_check.h"

#include "arm/cp15.h"
#include "arm/psr.h"
#include "efi_stub/base/console.h"
#include "efi_stub/base/pool.h"
#include "efi_stub/base/system_registers.h"
#include "kernel/tables.h"

namespace {

processor_mode_record* processor_mode_record_ptr = nullptr;

bool is_hyp(uint32_t cpsr)
{
    return (cpsr & PSR_MODE_MASK) == PSR_MODE_HYP;
}

uint32_t read_control_register(uint32_t cpsr)
{
    return is_hyp(cpsr) ? read_hsctlr() : read_sctlr();
}

bool has_lpae()
{
    constexpr uint32_t long_descriptors = 5;
    constexpr uint32_t first_negative = 8; // the field is a signed number of four bits
    const uint32_t vmsa = read_id_mmfr0() & ID_MMFR0_VMSA;
    return vmsa >= long_descriptors && vmsa < first_negative;
}

} // namespace

EFI_STATUS check_cpu_and_record_state()
{
    const uint32_t cpsr = read_cpsr();
    const uint32_t control = read_control_register(cpsr);
    PRINT_INFO("Entering in %s mode with MMU %sabled", is_hyp(cpsr) ? "HYP" : "SVC",
               (control & SCTLR_M) != 0 ? "en" : "dis");

    pool_ptr<processor_mode_record> record;
    if (const EFI_STATUS status = record.allocate(EfiLoaderData); status != EFI_SUCCESS) {
        PRINT_ERROR("allocate_pool() failed");
        return status;
    }
    record->entry_cpsr = cpsr;
    record->entry_sctlr = control;

    if (const EFI_STATUS status = install_table(QUARN_EFI_PROCESSOR_MODE_GUID, record.get());
        status != EFI_SUCCESS) {
        PRINT_ERROR("install_configuration_table() failed");
        return status;
    }
    if (!has_lpae()) {
        PRINT_ERROR("This LPAE kernel is not supported by your CPU");
        remove_table(QUARN_EFI_PROCESSOR_MODE_GUID);
        return EFI_UNSUPPORTED;
    }
    processor_mode_record_ptr = record.keep();
    return EFI_SUCCESS;
}

void record_cpu_state_after_exit()
{
    const uint32_t cpsr = read_cpsr();
    processor_mode_record_ptr->handoff_cpsr = cpsr;
    processor_mode_record_ptr->handoff_sctlr = read_control_register(cpsr);
}
