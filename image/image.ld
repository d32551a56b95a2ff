/*
 * The image, linked at 0: every address here is a file offset too.
 *
 * Only .unpack may use the GOT and bss. All other code can run before they are made ready.
 */

#include "image/layout.h"

ENTRY(boot_image_header)
EXTERN(firmware_entry __aeabi_idiv0)

SECTIONS
{
	.header 0 : { KEEP(*(.header)) }

	text_start = ALIGN(PE_SECTION_ALIGNMENT);

	/* The fill is the no-operation hint, byte by byte. */
	.startup text_start : {
		KEEP(*(.startup.road))
		KEEP(*(.startup.caches))
		cache_routines_end = .;
		KEEP(*(.startup.kernel_entry))
		KEEP(*(.startup.efi_handoff))
		KEEP(*(.startup.hyp_shim))
		startup_end = .;
	} =0x00F020E3

	.runtime : {
		*libgcc.a:*(.text .text.*)
		*libfreestanding.a:division_by_zero.*(.text .text.*)
		KEEP(*libhalt.a:*(.text .text.*))
	}

	.unpack : {
		unpack_start = .;
		*libunpack.a:unpack.*(.text .text.*)
		*libunpack.a:heap.*(.text .text.*)
		*liblzma.a:*(.text .text.*)
		*libunpack.a:*(.text .text.*)
		unpack_end = .;
	}

	.text : {
		*libfreestanding.a:*(.text .text.*)
		*libfdt.a:*(.text .text.*)
		*libram_start.a:*(.text .text.*)
		*(.text .text.*)
	}

	.ext_table : { KEEP(*(.ext_table)) }
	.rodata : { *(SORT_BY_ALIGNMENT(.rodata*)) }
	.payload : { KEEP(*(.payload)) }

	data_start = ALIGN(PE_SECTION_ALIGNMENT);

	.got data_start : {
		got_start = .;
		*(.got)
		got_end = .;
		*(.got.plt)
	}

	.data : {
		*libefi_stub.a:*(.data .data.*)
		. = ALIGN(PE_FILE_ALIGNMENT);
	}
	image_end = .;

	.bss (NOLOAD) : {
		bss_start = .;
		*libunpack.a:*(.bss .bss.*)
		. = ALIGN(8);
		bss_end = .;
	}
	stack_top = bss_end + STACK_SIZE;
	heap_top = stack_top + HEAP_SIZE;

	/* Every object has these, and the linker makes those. They must all be empty. */
	.unwanted : {
		*(.data .bss)
		*(.glue_7 .glue_7t .vfp11_veneer .v4_bx .iplt .igot.plt .rel.iplt .rel.got)
	}

	/DISCARD/ : { *(.comment .debug* .note* .ARM.attributes .ARM.exidx* .ARM.extab*) }
}

cache_deferral_bound = bss_end + CACHE_DEFERRAL_DISTANCE;

/* The firmware must allocate the heap with the image, or it would put something else there. */
pe_image_size = ALIGN(heap_top, PE_FILE_ALIGNMENT);
pe_text_size = data_start - text_start;
pe_data_file_size = image_end - data_start;
pe_data_memory_size = pe_image_size - data_start;

NOCROSSREFS_TO(.unpack .runtime .text)
NOCROSSREFS_TO(.bss .runtime .text)

ASSERT(SIZEOF(.unwanted) == 0, "data outside the stub and the unpacker, or a linker veneer")

/* What loaders and the start-up code take for granted. */
ASSERT(boot_image_entry == 0x1000 && text_start == 0x1000, "the code does not start at 0x1000")
ASSERT(pe_header == 0x40, "the boot image header is not 64 bytes long")
ASSERT(bss_start == image_end, "bss does not follow the file directly")
ASSERT(stack_top % 8 == 0, "the stack top is not 8-aligned")

/* The page table may be written as soon as the destination is known. */
ASSERT(heap_top + PAGE_TABLE_SIZE <= cache_deferral_bound,
       "a page table just below the cache-deferral bound would lie on the heap")
ASSERT(cache_deferral_position <= resume_after_move,
       "an early page table could overwrite code that has yet to run")

/*
 * The move leaves out what lies below resume_after_move, and the kernel may end at fix_got_entries.
 * check-addresses refuses a branch back across those two if it leads to a global symbol. A local
 * label or data word leaves no relocation for it to see, so road.S itself must mind those.
 */
ASSERT(resume_after_move <= move_self_above_kernel && move_self_above_kernel < fix_got_entries,
       "the moved copy lacks code that it needs")
ASSERT(fix_got_entries <= MIN(MIN(zero_bss, unpack_and_enter_kernel), link_layout_table) &&
       fix_got_entries <= MIN(MIN(enable_caches, kernel_entry_hyp_vectors), hyp_shim_setup) &&
       fix_got_entries <= ADDR(.runtime),
       "the kernel could overwrite code that has yet to run")

/*
 * A kernel that forces the move ends at least one byte behind fix_got_entries. The old copy still
 * cleans the cache once the new one is written.
 */
ASSERT(cache_routines_end <= fix_got_entries + 1 + MOVE_GAP - (MOVE_TARGET_ALIGNMENT - 1),
       "the moved copy could overwrite the cache routines that finish the move")

/* The move shifts the image by whole blocks, so these hold in the copy too. */
ASSERT(MOVE_TARGET_ALIGNMENT % MOVE_BLOCK_SIZE == 0 &&
       MOVE_BLOCK_SIZE % VECTOR_TABLE_ALIGNMENT == 0 && MOVE_BLOCK_SIZE % MMU_SWITCH_ALIGNMENT == 0,
       "the move does not keep alignments")
ASSERT(hyp_shim_vectors % VECTOR_TABLE_ALIGNMENT == 0 &&
       kernel_entry_hyp_vectors % VECTOR_TABLE_ALIGNMENT == 0, "a vector table is not aligned")
ASSERT(mmu_switch_block % MMU_SWITCH_ALIGNMENT == 0, "the MMU switch block is not aligned")

/* Outside the cacheable window, only the two sections from boot_image_entry can be executed. */
ASSERT(ADDR(.ext_table) - boot_image_entry <= 0x100000, "the code is larger than one section")
