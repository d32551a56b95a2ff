// The fixed numbers of the image file and of the memory it works in. C++, assembly, the linker
// script and the packer all read this file, so it holds nothing but plain macros. Whatever follows
// from the size of code or payload is a symbol of the linker script instead.
#pragma once

// The header, as classic loaders read it.
#define BOOT_IMAGE_MAGIC 0x016F2818
#define BOOT_IMAGE_BYTE_ORDER 0x04030201
#define BOOT_IMAGE_EXT_MARKER 0x45454545

// The file, as UEFI firmware maps it.
#define PE_SECTION_ALIGNMENT 0x1000
#define PE_FILE_ALIGNMENT 0x200

// Behind the file lie bss, the stack and the heap, in that order.
#define STACK_SIZE 0x1000
#define HEAP_SIZE 0x10000

// The kernel goes to an aligned RAM start plus its text offset, with the page table just below it.
#define RAM_START_ALIGNMENT 0x200000
#define KERNEL_TEXT_OFFSET 0x8000
#define PAGE_TABLE_SIZE 0x4000

// When the device tree says nothing better, RAM starts at the multiple of this below the image.
#define DEFAULT_RAM_START_ALIGNMENT 0x8000000

// Under UEFI the stub reserves this region above the RAM start. Kernel and bss must fit its room.
#define KERNEL_RESERVE_OFFSET 0x3000
#define KERNEL_RESERVE_SIZE 0x2000000
#define KERNEL_ROOM (KERNEL_RESERVE_OFFSET + KERNEL_RESERVE_SIZE - KERNEL_TEXT_OFFSET)

// A destination closer than this behind bss could put the page table on the image.
#define CACHE_DEFERRAL_DISTANCE 0x103FF8

// An image in the kernel's way moves, a block at a time, to the kernel's end plus the gap, rounded
// down. The gap keeps the copy off the code that is making it.
#define MOVE_GAP 0x900
#define MOVE_TARGET_ALIGNMENT 256
#define MOVE_BLOCK_SIZE 32

// HVBAR ignores the low five bits.
#define VECTOR_TABLE_ALIGNMENT 32

// The instructions that turn an older MMU on must share one cache line.
#define MMU_SWITCH_ALIGNMENT 32
