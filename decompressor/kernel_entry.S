/* The last instructions before the kernel, and the HYP vectors that lead to them. */

#include "decompressor/road.inc"

	.section .startup.kernel_entry, "ax"

	hyp_vectors kernel_entry_hyp_vectors, hyp_mmu_off_then_kernel, jump_to_kernel

@ Enters the kernel in the current mode. In: destination, machine_type, boot_data.
routine jump_to_kernel
	mov	r0, #0
	mov	r1, machine_type
	mov	r2, boot_data
	mov	pc, destination
end_routine

@ The same for a road that ran in HYP mode, on the firmware's translation and data cache.
routine hyp_mmu_off_then_kernel
	read_cp15	r0, HSCTLR
	bic	r0, r0, #HSCTLR_M | HSCTLR_C
	write_cp15	r0, HSCTLR
	armv7	isb
	b	jump_to_kernel
end_routine
