#include "efi_stub/base/file_loader.h"

#include "efi_stub/base/command_line_hook.h"
#include "efi_stub/base/console.h"
#include "efi_stub/base/file.h"
#include "efi_stub/base/pages.h"

#include <cstring>

namespace {

// What is left of the load options.
class options_cursor {
public:
    explicit options_cursor(const EFI_LOADED_IMAGE_PROTOCOL& image) : next_(image.LoadOptions)
    {
        uint32_t size = image.LoadOptionsSize;
        command_line_hook(&next_, &size);
        left_ = next_ != nullptr ? size / sizeof(CHAR16) : 0;
    }

    // Moves behind the next place where the option stands with at least one unit after it.
    bool find(const CHAR16* option, uint32_t option_bytes)
    {
        const uint32_t units = option_bytes / sizeof(CHAR16);
        for (; left_ > units; skip(1)) {
            if (memcmp(next_, option, option_bytes) == 0) {
                skip(units);
                return true;
            }
        }
        return false;
    }

    // A name ends at a NUL, a space or a line feed, or where the array is full.
    void take_name(CHAR16 (&name)[file_name_units])
    {
        while (left_ > 0 && (*next_ == '\\' || *next_ == '/'))
            skip(1);

        uint32_t length = 0;
        while (left_ > 0 && length < file_name_units - 1) {
            const CHAR16 unit = *next_;
            skip(1);
            if (unit == 0 || unit == ' ' || unit == '\n')
                break;
            name[length++] = unit;
        }
        name[length] = 0;
    }

private:
    void skip(uint32_t units)
    {
        next_ += units;
        left_ -= units;
    }

    const CHAR16* next_;
    uint32_t left_;
};

// Makes room for a file behind the `total` bytes that the block holds, by moving them if need be.
EFI_STATUS grow(page_block& block, uint32_t total, uint64_t file_size, uint32_t soft_limit,
                uint32_t hard_limit)
{
    if (file_size > largest_allocation - total)
        return EFI_OUT_OF_RESOURCES;
    const uint32_t new_total = total + static_cast<uint32_t>(file_size);
    if (new_total <= align_up(total, EFI_PAGE_SIZE))
        return EFI_SUCCESS;

    uint32_t base = 0;
    EFI_STATUS status = EFI_OUT_OF_RESOURCES;
    if (soft_limit < hard_limit)
        status = allocate_pages_below(new_total, base, soft_limit);
    if (status == EFI_OUT_OF_RESOURCES)
        status = allocate_pages_below(new_total, base, hard_limit);
    if (status != EFI_SUCCESS)
        return status;

    if (total != 0)
        memcpy(pointer_at(base), block.data(), total);
    block.reset(base, new_total);
    return EFI_SUCCESS;
}

} // namespace

EFI_STATUS load_files_named_in_options(const EFI_LOADED_IMAGE_PROTOCOL& image, const CHAR16* option,
                                       int32_t option_bytes, uint32_t soft_limit,
                                       uint32_t hard_limit, uint32_t* out_base, uint32_t* out_size)
{
    if (out_base == nullptr || out_size == nullptr)
        return EFI_INVALID_PARAMETER;

    page_block block;
    uint32_t total = 0;
    for (options_cursor cursor(image); cursor.find(option, option_bytes);) {
        file_info_buffer buffer;
        cursor.take_name(buffer.name);
        input_file file;
        EFI_STATUS status = file.open(image.DeviceHandle, buffer);
        if (status != EFI_SUCCESS)
            return status;

        status = grow(block, total, buffer.info.FileSize, soft_limit, hard_limit);
        if (status != EFI_SUCCESS) {
            PRINT_ERROR("Failed to allocate memory for files");
            return status;
        }
        const auto size = static_cast<uint32_t>(buffer.info.FileSize);
        status = file.read(block.address() + total, size);
        if (status != EFI_SUCCESS)
            return status;
        total += size;
    }

    *out_base = block.address();
    *out_size = total;
    block.keep();
    return total > 0 ? EFI_SUCCESS : EFI_NOT_READY;
}
