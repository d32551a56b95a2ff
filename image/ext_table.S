/*
 * Tells a loader how much memory the kernel and the decompressor will need. The image never reads
 * it. The packer defines KERNEL_BSS_SIZE.
 */

#include "arm/macros.inc"
#include "image/layout.h"

	.section .ext_table, "a"
	.balign	4

object boot_image_ext_table
1:	.word	(2f - 1b) / 4			@ the entry's length in words
	.ascii	"QZMT"
	.word	unpacked_size_word
	.word	KERNEL_BSS_SIZE
	.word	KERNEL_TEXT_OFFSET
	.word	HEAP_SIZE
2:	.word	0				@ no further entry
end_object
