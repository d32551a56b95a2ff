#pragma once

#include <cstdint>

enum secure_boot_state : uint32_t {
    SECURE_BOOT_STATE_UNKNOWN = 1,
    SECURE_BOOT_STATE_DISABLED = 2, // also in setup mode, or by a first-stage loader
    SECURE_BOOT_STATE_ENABLED = 3,
};

secure_boot_state read_secure_boot_state();
