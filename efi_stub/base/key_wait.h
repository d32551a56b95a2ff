#pragma once

#include "uefi/console.h"

// Gives EFI_SUCCESS and the key, EFI_TIMEOUT, or the reason why no key can be waited for.
EFI_STATUS wait_key_or_timeout(uint32_t microseconds, EFI_INPUT_KEY& key);
