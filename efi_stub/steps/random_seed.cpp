#include "efi_stub/steps/random_seed.h"

#include "efi_stub/base/console.h"
#include "efi_stub/base/pool.h"
#include "kernel/tables.h"
#include "lib/address.h"
#include "uefi/rng.h"

#include <cstring>

namespace {

constexpr uint32_t rng_seed_size = 32;
constexpr uint32_t largest_merged_seed = 512;
constexpr CHAR16 variable_name[] = u"RandomSeed";

// The compiler may drop a memset of bytes that are never read again, but not these stores.
void wipe(void* secret, uint32_t size)
{
    for (auto* byte = static_cast<volatile uint8_t*>(secret); size > 0; --size)
        *byte++ = 0;
}

EFI_STATUS read_variable(UINTN& size, void* data)
{
    return runtime_services().GetVariable(variable_name, &QUARN_EFI_SEED_RECORD_GUID, nullptr,
                                          &size, data);
}

EFI_STATUS append_from_rng(seed_record& seed, EFI_RNG_PROTOCOL& rng)
{
    uint8_t* const place = seed.seed_bytes + seed.seed_size;
    EFI_STATUS status = rng.GetRNG(&rng, &EFI_RNG_ALGORITHM_RAW, rng_seed_size, place);
    if (status == EFI_UNSUPPORTED)
        status = rng.GetRNG(&rng, nullptr, rng_seed_size, place);
    if (status == EFI_SUCCESS)
        seed.seed_size += rng_seed_size;
    return status;
}

// A variable that cannot be deleted would give the next boot the same bytes, so it does not count.
EFI_STATUS append_from_variable(seed_record& seed, UINTN room)
{
    uint8_t* const place = seed.seed_bytes + seed.seed_size;
    UINTN size = room;
    EFI_STATUS status = read_variable(size, place);
    if (status == EFI_SUCCESS)
        status = runtime_services().SetVariable(variable_name, &QUARN_EFI_SEED_RECORD_GUID, 0, 0,
                                                nullptr);
    if (status == EFI_SUCCESS)
        seed.seed_size += size;
    else
        wipe(place, room);
    return status;
}

// Succeeds when either source gave bytes.
EFI_STATUS gather_fresh_bytes(seed_record& seed, EFI_RNG_PROTOCOL* rng, UINTN variable_size)
{
    seed.seed_size = 0;
    EFI_STATUS status = EFI_SUCCESS;
    if (rng != nullptr)
        status = append_from_rng(seed, *rng);
    if (variable_size != 0)
        status = append_from_variable(seed, variable_size);
    if (seed.seed_size != 0)
        return EFI_SUCCESS;
    return status != EFI_SUCCESS ? status : EFI_NOT_FOUND; // the variable read back empty
}

void mention_retained_seed(const seed_record* earlier)
{
    if (earlier != nullptr)
        console_print(MESSAGE_WARNING "Retaining bootloader-supplied seed only");
}

} // namespace

EFI_STATUS install_seed_table()
{
    EFI_RNG_PROTOCOL* rng = nullptr;
    EFI_STATUS status = locate_protocol(rng);
    const bool has_rng = status == EFI_SUCCESS;
    UINTN variable_size = 0;
    read_variable(variable_size, nullptr);
    if (!has_rng && variable_size == 0)
        return status;

    auto* const earlier =
        static_cast<seed_record*>(find_configuration_table(QUARN_EFI_SEED_RECORD_GUID));
    const uint32_t merged_size =
        earlier != nullptr && earlier->seed_size <= largest_merged_seed ? earlier->seed_size : 0;

    const uint32_t block_size = add_saturating(
        sizeof(seed_record) + (has_rng ? rng_seed_size : 0) + merged_size, variable_size);
    pool_ptr<seed_record> seed;
    status = seed.allocate(EfiACPIReclaimMemory, block_size);
    if (status != EFI_SUCCESS) {
        PRINT_WARNING("Failed to allocate memory for RNG seed.");
        mention_retained_seed(earlier);
        return status;
    }

    status = gather_fresh_bytes(*seed, has_rng ? rng : nullptr, variable_size);
    if (status == EFI_SUCCESS) {
        if (merged_size != 0)
            memcpy(seed->seed_bytes + seed->seed_size, earlier->seed_bytes, merged_size);
        seed->seed_size += merged_size;
        status = seed.install_for_kernel(QUARN_EFI_SEED_RECORD_GUID);
    }
    if (status != EFI_SUCCESS) {
        wipe(seed.get(), block_size);
        seed.reset(nullptr);
        PRINT_WARNING("Failed to obtain seed from EFI_RNG_PROTOCOL or EFI variable");
        mention_retained_seed(earlier);
        return status;
    }

    if (merged_size != 0) {
        wipe(earlier->seed_bytes, merged_size);
        free_pool(earlier);
    }
    return EFI_SUCCESS;
}

EFI_STATUS fill_from_rng(uint32_t size, uint8_t* buffer)
{
    EFI_RNG_PROTOCOL* rng = nullptr;
    const EFI_STATUS status = locate_protocol(rng);
    return status != EFI_SUCCESS ? status : rng->GetRNG(rng, nullptr, size, buffer);
}
