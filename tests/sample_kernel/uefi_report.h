#pragma once

// Reports what the EFI stub has left for the kernel, if the tree says that it ran.
void report_uefi(const void* tree, int chosen);
