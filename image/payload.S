/* The packed kernel. The packer supplies kernel.xz and defines KERNEL_SIZE. */

#include "arm/macros.inc"

	.section .payload, "a"
	.balign	4

landmark payload_start

object compressed_payload
	.incbin	"kernel.xz"
end_object

object unpacked_size_word
	.word	KERNEL_SIZE
end_object

landmark payload_end
