// The device tree that the kernel gets.
#pragma once

#include "efi_stub/steps/tree_source.h"
#include "kernel/tables.h"

constexpr uint32_t new_tree_room = 0x200000;

// Makes the packed tree in `new_tree`, with placeholders for the memory map in /chosen.
bool construct_tree(void* new_tree, const tree_source& source, const char* cmdline);

// Overwrites those placeholders in place: by now the tree cannot grow and nothing may be allocated.
bool write_memory_map_properties(void* new_tree, memory_map_record& map);
