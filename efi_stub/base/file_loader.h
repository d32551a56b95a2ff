#pragma once

#include "uefi/loaded_image.h"

// Loads the files whose names follow `option` in the raw load options, one behind the other, into
// pages that the caller then owns. They lie below the soft limit if possible, and else below the
// hard one. `option_bytes` is the option's size, without a NUL.
//
// When there is nothing to load, base and size become 0 and the status is EFI_NOT_READY. A file
// that cannot be loaded is reported; the call then leaves them alone and keeps nothing.
EFI_STATUS load_files_named_in_options(const EFI_LOADED_IMAGE_PROTOCOL& image, const CHAR16* option,
                                       int32_t option_bytes, uint32_t soft_limit,
                                       uint32_t hard_limit, uint32_t* out_base, uint32_t* out_size);

// The size of an option that is written as a literal.
template <size_t units>
consteval int32_t bytes_without_nul(const CHAR16 (&)[units])
{
    return (units - 1) * sizeof(CHAR16);
}
