#include "efi_stub/steps/options.h"

#include "efi_stub/base/console.h"
#include "efi_stub/base/pool.h"
#include "efi_stub/base/text.h"
#include "efi_stub/steps/command_line.h"
#include "efi_stub/steps/graphics_options.h"

#include <cstring>

bool flag_noinitrd = false;
bool flag_novamap = false;
bool flag_disable_pci_dma = false;
bool flag_nokaslr = true;
bool flag_nochunk = false;
bool flag_reserved0 = false;

namespace {

void apply_efi_items(const char* list)
{
    flag_nochunk = list_contains_item(list, "nochunk");
    flag_novamap |= list_contains_item(list, "novamap");
    flag_reserved0 = false;
    if (list_contains_item(list, "disable_early_pci_dma"))
        flag_disable_pci_dma = true;
    if (list_contains_item(list, "no_disable_early_pci_dma"))
        flag_disable_pci_dma = false;
    if (list_contains_item(list, "debug"))
        message_level_limit = level_limit_debug;
}

void apply_option(const char* name, const char* value)
{
    if (strcmp(name, "nokaslr") == 0)
        flag_nokaslr = true;
    else if (strcmp(name, "quiet") == 0)
        message_level_limit = level_limit_quiet;
    else if (strcmp(name, "noinitrd") == 0)
        flag_noinitrd = true;
    else if (strcmp(name, "efi") == 0 && value != nullptr)
        apply_efi_items(value);
    else if (strcmp(name, "video") == 0 && value != nullptr && take_prefix(value, "efifb:"))
        parse_framebuffer_options(value);
}

} // namespace

EFI_STATUS apply_command_line_options(const char* line)
{
    if (line == nullptr)
        return EFI_SUCCESS;

    // Splitting writes into the line, and the kernel must get it whole.
    const uint32_t length = strnlen(line, longest_command_line);
    pool_ptr<char> copy;
    if (const EFI_STATUS status = copy.allocate(EfiLoaderData, length + 1); status != EFI_SUCCESS)
        return status;
    memcpy(copy.get(), line, length);
    copy.get()[length] = '\0';

    for (char* next = skip_white_space(copy.get()); *next != '\0';) {
        char* name = nullptr;
        char* value = nullptr;
        next = split_next_parameter(next, name, value);
        if (strcmp(name, "--") == 0 && value == nullptr)
            break;
        apply_option(name, value);
    }
    return EFI_SUCCESS;
}

bool option_flag0_clear()
{
    return !flag_reserved0;
}
