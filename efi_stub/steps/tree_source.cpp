#include "efi_stub/steps/tree_source.h"

#include "efi_stub/base/console.h"
#include "efi_stub/base/file_loader.h"
#include "efi_stub/base/firmware.h"
#include "efi_stub/steps/secure_boot.h"

#include <cstring>
#include <libfdt.h>

namespace {

const void* tree_from_configuration_table(uint32_t& size)
{
    const void* const tree = find_configuration_table(EFI_DTB_TABLE_GUID);
    if (tree == nullptr)
        return nullptr;
    if (fdt_check_header(tree) != 0) {
        PRINT_ERROR("Invalid header detected on UEFI supplied FDT, ignoring ...");
        return nullptr;
    }
    size = fdt_totalsize(tree);
    return tree;
}

} // namespace

bool choose_tree_source(const EFI_LOADED_IMAGE_PROTOCOL& image, const char* cmdline,
                        tree_source& source)
{
    // Nothing has verified a file, and a tree can make the kernel do anything.
    if (read_secure_boot_state() == SECURE_BOOT_STATE_DISABLED) {
        uint32_t base = 0;
        const EFI_STATUS status = load_files_named_in_options(
            image, u"dtb=", bytes_without_nul(u"dtb="), anywhere, anywhere, &base, &source.size);
        if (status == EFI_SUCCESS) {
            source.file.reset(base, source.size);
            source.tree = source.file.data();
            PRINT_INFO("Using DTB from command line");
            return true;
        }
        if (status != EFI_NOT_READY) {
            PRINT_ERROR("Failed to load device tree!");
            return false;
        }
    } else if (strstr(cmdline, "dtb=") != nullptr) {
        PRINT_ERROR("Ignoring DTB from command line.");
    }

    source.tree = tree_from_configuration_table(source.size);
    if (source.tree != nullptr)
        PRINT_INFO("Using DTB from configuration table");
    else
        PRINT_INFO("Generating empty DTB");
    return true;
}
