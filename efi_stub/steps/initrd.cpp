#include "efi_stub/steps/initrd.h"

#include "efi_stub/base/console.h"
#include "efi_stub/base/file_loader.h"
#include "efi_stub/base/measurement.h"
#include "efi_stub/base/pool.h"
#include "efi_stub/steps/options.h"
#include "uefi/files.h"

namespace {

constexpr struct {
    EFI_DEVICE_PATH_PROTOCOL vendor_node;
    EFI_GUID vendor;
    EFI_DEVICE_PATH_PROTOCOL end_node;
} initrd_media_path = {
    {MEDIA_DEVICE_PATH, MEDIA_VENDOR_DP, sizeof(EFI_DEVICE_PATH_PROTOCOL) + sizeof(EFI_GUID)},
    QUARN_EFI_INITRD_MEDIA_GUID,
    {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, sizeof(EFI_DEVICE_PATH_PROTOCOL)},
};
static_assert(sizeof(initrd_media_path) == 24);

// A provider may deliver less than it announced, so the size is apart from that of the pages.
struct loaded_initrd {
    page_block pages;
    UINTN size = 0;
};

EFI_STATUS load_from_provider(EFI_LOAD_FILE2_PROTOCOL& provider,
                              const EFI_DEVICE_PATH_PROTOCOL* path, uint32_t hard_limit,
                              loaded_initrd& initrd)
{
    if (provider.LoadFile(&provider, path, false, &initrd.size, nullptr) != EFI_BUFFER_TOO_SMALL)
        return EFI_LOAD_ERROR;
    if (const EFI_STATUS status = initrd.pages.allocate_below(initrd.size, hard_limit);
        status != EFI_SUCCESS)
        return status;
    if (provider.LoadFile(&provider, path, false, &initrd.size, initrd.pages.data()) != EFI_SUCCESS)
        return EFI_LOAD_ERROR;
    if (initrd.size > initrd.pages.size())
        return EFI_LOAD_ERROR;

    PRINT_INFO("Loaded initrd from QUARN_EFI_INITRD_MEDIA_GUID device path");
    if (initrd.size != 0 &&
        measure_tagged_region(initrd.pages.address(), initrd.size, event_initrd) == EFI_SUCCESS)
        PRINT_INFO("Measured initrd data into PCR 9");
    return EFI_SUCCESS;
}

// Gives EFI_NOT_READY when there is nothing to load, or no volume to load it from.
EFI_STATUS load_from_options(const EFI_LOADED_IMAGE_PROTOCOL* image, uint32_t soft_limit,
                             uint32_t hard_limit, loaded_initrd& initrd)
{
    if (image == nullptr)
        return EFI_NOT_READY;
    uint32_t base = 0;
    const EFI_STATUS status =
        load_files_named_in_options(*image, u"initrd=", bytes_without_nul(u"initrd="), soft_limit,
                                    hard_limit, &base, &initrd.size);
    if (status != EFI_SUCCESS)
        return status == EFI_UNSUPPORTED ? EFI_NOT_READY : status;

    initrd.pages.reset(base, initrd.size);
    PRINT_INFO("Loaded initrd from command line option");
    return EFI_SUCCESS;
}

EFI_STATUS hand_to_kernel(loaded_initrd& initrd, installed_initrd* out)
{
    pool_ptr<initrd_record> record;
    if (const EFI_STATUS status = record.allocate(EfiLoaderData); status != EFI_SUCCESS)
        return status;
    *record = {initrd.pages.address(), initrd.size};
    initrd_record* const table = record.get();
    void* const displaced = find_configuration_table(QUARN_EFI_INITRD_MEDIA_GUID);
    if (const EFI_STATUS status = record.install_for_kernel(QUARN_EFI_INITRD_MEDIA_GUID);
        status != EFI_SUCCESS)
        return status;

    if (out != nullptr) {
        out->record = table;
        out->displaced = displaced;
        out->pages.reset(initrd.pages.address(), initrd.pages.size());
    }
    initrd.pages.keep();
    return EFI_SUCCESS;
}

EFI_STATUS load_and_record(const EFI_LOADED_IMAGE_PROTOCOL* image, uint32_t soft_limit,
                           uint32_t hard_limit, installed_initrd* out)
{
    loaded_initrd initrd;
    const EFI_DEVICE_PATH_PROTOCOL* path = &initrd_media_path.vendor_node;
    EFI_LOAD_FILE2_PROTOCOL* provider = nullptr;
    EFI_STATUS status = locate_protocol_on_path(path, provider);
    const bool has_provider = status == EFI_SUCCESS;
    if (has_provider)
        status = load_from_provider(*provider, path, hard_limit, initrd);

    // There is no provider, or no memory for what it serves. Only the latter is a loss.
    if (status == EFI_NOT_FOUND) {
        status = load_from_options(image, soft_limit, hard_limit, initrd);
        if (status == EFI_NOT_READY)
            return has_provider ? EFI_NOT_FOUND : EFI_SUCCESS;
    }
    return status == EFI_SUCCESS ? hand_to_kernel(initrd, out) : status;
}

} // namespace

installed_initrd::~installed_initrd()
{
    withdraw_record(QUARN_EFI_INITRD_MEDIA_GUID, record);
    if (displaced != nullptr)
        install_table(QUARN_EFI_INITRD_MEDIA_GUID, displaced);
}

EFI_STATUS acquire_initrd(const EFI_LOADED_IMAGE_PROTOCOL* image, uint32_t soft_limit,
                          uint32_t hard_limit, installed_initrd* out)
{
    if (flag_noinitrd)
        return EFI_SUCCESS;
    const EFI_STATUS status = load_and_record(image, soft_limit, hard_limit, out);
    if (status != EFI_SUCCESS)
        PRINT_ERROR("Failed to load initrd: 0x%lx", status);
    return status;
}
