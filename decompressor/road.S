/*
 * The road from a classic loader's jump to the kernel. Each routine falls through into the next.
 * The UEFI road joins at fix_got_entries.
 */

#include "decompressor/road.inc"

#define SEMIHOSTING_CALL 0x123456
#define SEMIHOSTING_ENTER_SVC 0x17

@ Reads unpacked_size_word, at any alignment. Changes r0 and r2.
.macro read_unpacked_size register
	follow_offset r0, .Lunpacked_size_offset, r2
	ldrb	\register, [r0]
	.irp	byte, 1, 2, 3
	ldrb	r2, [r0, #\byte]
	orr	\register, \register, r2, lsl #8 * \byte
	.endr
.endm

	.section .startup.road, "ax"

@ Enters SVC mode with IRQ and FIQ masked, and records the loader's mode in the SPSR.
@ In: r1 = machine type, r2 = boot data; any mode; MMU and data cache off.
@ FIQ mode has its own r8 to r12, so only lower registers carry anything across the switch.
routine boot_image_entry
	mrs	r5, cpsr
	bl	hyp_shim_setup
	mov	machine_type, r1
	mov	r6, r2

	tst	r5, #PSR_PRIVILEGE_BITS
	bne	1f
	mov	r0, #SEMIHOSTING_ENTER_SVC	@ only a debug monitor can end user mode
	svc	#SEMIHOSTING_CALL

1:	compare_mode r0, cpsr, PSR_MODE_HYP
	msrne	cpsr_c, #SVC_MODE_MASKED
	bne	2f
	leave_hyp_mode

2:	msr	spsr_cxsf, r5
	mov	boot_data, r6
end_routine

@ Sets destination, and turns the caches on unless their page table could land on the image.
routine choose_kernel_destination
	and	r0, pc, #-DEFAULT_RAM_START_ALIGNMENT
	follow_offset sp, .Lstack_top_offset, r1
	mov	r1, boot_data
	bl	pick_ram_start
	add	destination, r0, #KERNEL_TEXT_OFFSET

	adr	r0, cache_deferral_position
	ldr	r1, .Ldeferral_bound_offset
landmark cache_deferral_position
	adds	r1, r0, r1
	mvncs	r1, #0				@ the bound ends with the address space
	cmp	r0, destination
	cmplo	destination, r1
	orrlo	destination, destination, #dcache_not_enabled_flag
	blhs	enable_caches
end_routine

data_end	.req	r9
kernel_end	.req	r10

@ Skips the move when neither the kernel nor its page table touches what is still needed.
@ A moved copy starts here, and always skips it. Out: sp, data_end, kernel_end.
routine resume_after_move
	adr	r0, .Lstack_top_offset
	ldmia	r0, {r1, r2}
	add	sp, r0, r1
	add	data_end, r0, r2

	read_unpacked_size r1
	bic	r0, destination, #dcache_not_enabled_flag
	add	kernel_end, r0, r1

	adds	r1, sp, #HEAP_SIZE + PAGE_TABLE_SIZE
	mvncs	r1, #0				@ the limit ends with the address space
	cmp	r0, r1
	adrlo	r0, fix_got_entries
	cmplo	r0, kernel_end
	bhs	fix_got_entries
end_routine

source		.req	r5
target		.req	r6
move_offset	.req	r6

@ Copies the file, from resume_after_move on, above the kernel's end and goes on in the copy.
routine move_self_above_kernel
	add	target, kernel_end, #MOVE_GAP
	bic	target, target, #MOVE_TARGET_ALIGNMENT - 1
	adr	source, resume_after_move
	bic	source, source, #MOVE_BLOCK_SIZE - 1

	@ The shim must move too. This is the last request that the old one can be relied on for.
	compare_mode r0, spsr, PSR_MODE_HYP
	bne	1f
	address_of r0, hyp_shim_vectors
	sub	r0, r0, source
	add	r0, r0, target
	bl	hyp_shim_set_vbar

	@ From the top down, since the target lies higher and may overlap the source.
1:	sub	r0, data_end, source
	add	r0, r0, #MOVE_BLOCK_SIZE - 1
	bic	r0, r0, #MOVE_BLOCK_SIZE - 1
	mov	lr, source
	add	source, source, r0
	add	target, target, r0
2:	ldmdb	source!, {r0-r3, r9-r12}
	stmdb	target!, {r0-r3, r9-r12}
	cmp	source, lr
	bne	2b

	mov	r0, target
	sub	move_offset, target, source
	add	r1, sp, move_offset
	bl	clean_dcache_range
	adr	r0, resume_after_move
	add	pc, r0, move_offset
end_routine

load_address	.req	r0
bss_word	.req	r2
bss_limit	.req	r3
got_word	.req	r5
got_limit	.req	r6

@ Adds the load address to every word of the GOT. Out: bss_word, bss_limit.
@ In: destination, machine_type, boot_data, sp and the SPSR, from either road.
routine fix_got_entries
	adr	r0, link_layout_table
	ldmia	r0, {r1, bss_word, bss_limit, got_word, got_limit}
	subs	load_address, r0, r1
	beq	zero_bss
	.irp	bound, bss_word, bss_limit, got_word, got_limit
	add	\bound, \bound, load_address
	.endr

1:	cmp	got_word, got_limit
	ldrlo	r1, [got_word]
	addlo	r1, r1, load_address
	strlo	r1, [got_word], #4
	blo	1b
end_routine

@ Clears the words from bss_word up to bss_limit.
routine zero_bss
	mov	r0, #0
1:	cmp	bss_word, bss_limit
	strlo	r0, [bss_word], #4
	blo	1b
end_routine

@ Unpacks the kernel with the caches on, and enters it with them off. Never returns.
routine unpack_and_enter_kernel
	tst	destination, #dcache_not_enabled_flag
	bic	destination, destination, #dcache_not_enabled_flag
	blne	enable_caches

	mov	r0, destination
	mov	r1, sp
	add	r2, sp, #HEAP_SIZE
	bl	unpack_kernel_image

	read_unpacked_size r1
	mov	r0, destination
	add	r1, destination, r1
	bl	clean_dcache_range
	bl	disable_caches

	compare_mode r0, cpsr, PSR_MODE_SYS	@ firmware may use it, and it has no SPSR
	beq	jump_to_kernel
	compare_mode r0, spsr, PSR_MODE_HYP
	bne	jump_to_kernel

	@ A road that never left HYP mode has these vectors already, and ends in the first HVC.
	address_of r0, kernel_entry_hyp_vectors
	bl	hyp_shim_set_vbar
	armv7	hvc 0
	b	.
end_routine

@ Five link-time addresses for fix_got_entries, then four distances that need no adjusting.
object link_layout_table
	.word	link_layout_table
	.word	bss_start
	.word	bss_end
	.word	got_start
	.word	got_end
landmark link_addresses_end
.Lstack_top_offset:
	.word	stack_top - .
	.word	image_end - .Lstack_top_offset
.Ldeferral_bound_offset:
	.word	cache_deferral_bound - cache_deferral_position
.Lunpacked_size_offset:
	.word	unpacked_size_word - .
end_object
