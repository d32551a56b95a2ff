/* Where the EFI stub hands over, in whatever mode and MMU state the firmware left. */

#include "decompressor/road.inc"

#define MACHINE_TYPE_NONE 0xFFFFFFFF

tree_size	.req	r5

	.section .startup.efi_handoff, "ax"

@ Settles the processor mode and joins the classic road at fix_got_entries. Uses no stack.
@ In: r0 = destination, r1 = device tree, r2 = the tree's size.
routine efi_handoff_entry
	mov	destination, r0
	mov	boot_data, r1
	mov	tree_size, r2

	@ The clean sees only to SCTLR, which has no say in HYP mode.
	compare_mode r0, cpsr, PSR_MODE_HYP
	bne	1f
	allow_cp15_barriers HSCTLR

	@ The end of the road runs with the caches off, so memory itself must hold this code.
1:	address_of r0, boot_image_entry
	address_of r1, startup_end
	bl	clean_dcache_range

	mrs	r1, cpsr
	and	r0, r1, #PSR_MODE_MASK
	cmp	r0, #PSR_MODE_SYS		@ which has no SPSR
	beq	.Lnot_hyp
	msr	spsr_cxsf, r1
	cmp	r0, #PSR_MODE_HYP
	bne	.Lnot_hyp
	read_cp15	r0, HSCTLR
	tst	r0, #HSCTLR_M
	beq	.Lhyp_without_mmu

	@ Stay in HYP mode and unpack on the firmware's translation.
	bic	r0, r0, #HSCTLR_TE
	write_cp15	r0, HSCTLR
	address_of r0, kernel_entry_hyp_vectors
	write_cp15	r0, HVBAR
	armv7	isb
	b	.Ljoin_road

	@ Unpack in SVC mode and come back through the shim, as a classic boot in HYP mode does.
.Lhyp_without_mmu:
	mov	r6, destination
	bl	hyp_shim_setup
	leave_hyp_mode
	mov	r0, #PSR_MODE_HYP
	msr	spsr_cxsf, r0
	orr	destination, r6, #dcache_not_enabled_flag
	b	.Ljoin_road

.Lnot_hyp:
	read_cp15	r0, SCTLR
	tst	r0, #SCTLR_M
	orreq	destination, destination, #dcache_not_enabled_flag

.Ljoin_road:
	mov	r0, boot_data
	add	r1, boot_data, tree_size
	bl	clean_dcache_range
	follow_offset sp, .Lstack_top_offset, r0
	mov	machine_type, #MACHINE_TYPE_NONE
	b	fix_got_entries

.Lstack_top_offset:
	.word	stack_top - .
end_routine
