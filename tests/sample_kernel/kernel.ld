/* No writable data and no GOT: the kernel's bytes stay as they were unpacked. */

ENTRY(kernel_start)

SECTIONS
{
	.text 0 : {
		KEEP(*(.entry))
		*(.text .text.* .rodata .rodata.*)
		. = ALIGN(4);
	}
	kernel_end = .;

	.unwanted : { *(.data* .bss* .got*) }
	/DISCARD/ : { *(.ARM.exidx*) }
}

ASSERT(SIZEOF(.unwanted) == 0, "the sample kernel has data that would need relocating")
