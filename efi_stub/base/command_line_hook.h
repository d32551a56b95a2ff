#pragma once

#include "uefi/types.h"

// The place to replace the load options before they are searched for the names of files. The size
// is in bytes. This image searches them as the loader gave them.
inline void command_line_hook(const CHAR16** /*options*/, uint32_t* /*size*/) {}
