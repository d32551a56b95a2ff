/*
 * Caches and MMU, for each kind of processor. Three operations are offered: enable_caches,
 * disable_caches and clean_dcache_range. Each looks the processor up in cpu_cache_ops_table and
 * runs the routine of its row.
 *
 * All this runs before there is a stack or an adjusted GOT. It writes no memory but the page table,
 * and leaves the mode, the interrupt masks, r4, r5, r7, r8 and sp alone.
 */

#include "decompressor/road.inc"

@ A row of cpu_cache_ops_table: the MIDR's value and mask, then one instruction for each operation.
#define ENABLE_SLOT 8
#define DISABLE_SLOT 12
#define CLEAN_SLOT 16
#define ROW_SIZE 20

#define WINDOW_ALIGNMENT 0x40000
#define WINDOW_SIZE 0x10000000

@ What the dispatcher leaves for the routine: the operand of most operations, and the MIDR.
zero		.req	r1
main_id		.req	r9

range_end	.req	r11
page_table	.req	r3
cacheable	.req	r6

@ For an alignment whose mask is too wide for bic. Changes r2.
.macro round_down register, value, alignment
	mov	r2, #\alignment
	rsb	r2, r2, #0
	and	\register, \value, r2
.endm

.macro extract register, value, shift, mask
	mov	\register, \value, lsr #\shift
	and	\register, \register, #\mask
.endm

@ The instruction cache may be on all the same, and hold code that has since been overwritten.
.macro only_icache_if_caches_off
	tst	destination, #dcache_not_enabled_flag
	bne	invalidate_icache
.endm

@ Clears bits of the control register. Changes r0.
.macro clear_sctlr_bits bits
	read_cp15	r0, SCTLR
	bic	r0, r0, #\bits
	write_cp15	r0, SCTLR
.endm

	.section .startup.caches, "ax"

/* Turning the caches on */

@ Turns the caches on, and the MMU where there is one. In: destination, with its flag clear.
@ Changes r0-r3, r6, r9-r12 and lr, as may the routines of the rows.
routine enable_caches
	mov	r3, #ENABLE_SLOT
	b	dispatch_cpu_cache_op
end_routine

@ Makes all memory one cacheable region. Changes r0.
routine enable_caches_mpu_9400
	mov	r0, #MPU_REGION_ALL_MEMORY
	write_cp15	r0, MPU_DATA_REGION7
	write_cp15	r0, MPU_CODE_REGION7
	mov	r0, #MPU_REGION7_BIT
	write_cp15	r0, MPU_DATA_CACHEABLE
	write_cp15	r0, MPU_CODE_CACHEABLE
	write_cp15	r0, MPU_BUFFERABLE
	mov	r0, #MPU_REGION7_FULL_ACCESS
	write_cp15	r0, MPU_CODE_ACCESS
	write_cp15	r0, MPU_DATA_ACCESS

	write_cp15	zero, DRAIN_WRITE_BUFFER
	write_cp15	zero, INVALIDATE_ICACHE
	write_cp15	zero, INVALIDATE_DCACHE
	read_cp15	r0, SCTLR
	orr	r0, r0, #SCTLR_M | SCTLR_C | SCTLR_W | SCTLR_D
	orr	r0, r0, #SCTLR_I
	write_cp15	r0, SCTLR
	write_cp15	zero, INVALIDATE_ICACHE
	write_cp15	zero, INVALIDATE_DCACHE
	return
end_routine

@ The same with one cache and one set of regions. Changes r0.
routine enable_caches_mpu_7400
	mov	r0, #MPU_REGION_ALL_MEMORY
	write_cp15	r0, MPU_DATA_REGION7
	mov	r0, #MPU_REGION7_BIT
	write_cp15	r0, MPU_DATA_CACHEABLE
	write_cp15	r0, MPU_BUFFERABLE
	mov	r0, #MPU_REGION7_FULL_ACCESS
	write_cp15	r0, MPU_DATA_ACCESS

	write_cp15	zero, INVALIDATE_MPU_CACHE
	read_cp15	r0, SCTLR
	orr	r0, r0, #SCTLR_M | SCTLR_C | SCTLR_W
	write_cp15	r0, SCTLR
	write_cp15	zero, INVALIDATE_MPU_CACHE
	return
end_routine

section		.req	r0
window_start	.req	r9
window_last	.req	r10

@ Grants full access, and stores the descriptor as that of the current section.
.macro store_section descriptor
	orr	\descriptor, \descriptor, #SECTION_FULL_ACCESS
	str	\descriptor, [page_table, section, lsr #SECTION_SHIFT - 2]
.endm

@ Maps all 4 GiB to themselves, in a table just below the destination. Cacheable are a window from
@ the start of RAM and the two sections that hold the code; on ARMv7 nothing else can be executed.
@ In: destination; cacheable = the attributes of such a section. Out: page_table.
@ Changes r0, r2, r9 and r10.
routine build_section_map
	sub	page_table, destination, #PAGE_TABLE_SIZE
	round_down page_table, page_table, PAGE_TABLE_SIZE
	round_down window_start, page_table, WINDOW_ALIGNMENT
	mov	window_last, #WINDOW_SIZE - 1
	adds	window_last, window_last, window_start
	mvncs	window_last, #0			@ the window ends with the address space

	mov	section, #0
1:	cmp	section, window_start
	cmphs	window_last, section
	orrhs	r2, section, cacheable
	orrlo	r2, section, #SECTION_XN | SECTION_TYPE
	store_section r2
	adds	section, section, #SECTION_SIZE
	bcc	1b

	address_of section, boot_image_entry
	round_down section, section, SECTION_SIZE
	orr	r2, section, cacheable
	store_section r2
	adds	section, section, #SECTION_SIZE
	return	cs				@ no section follows the last
	orr	r2, section, cacheable
	store_section r2
	return
end_routine

@ Lets unaligned accesses through as ARMv7 does, and falls into enable_caches_armv4.
routine enable_caches_armv6
	read_cp15	r0, SCTLR
	bic	r0, r0, #SCTLR_A
	orr	r0, r0, #SCTLR_U
	write_cp15	r0, SCTLR
end_routine

routine enable_caches_armv4
	mov	r12, lr
	mov	cacheable, #SECTION_TYPE | SECTION_C | SECTION_B | SECTION_SBO
	bl	build_section_map
	write_cp15	zero, DRAIN_WRITE_BUFFER
	write_cp15	zero, TLBIALL
	read_cp15	r0, SCTLR
	orr	r0, r0, #SCTLR_P | SCTLR_D
	orr	r0, r0, #SCTLR_I | SCTLR_RR
	bl	mmu_switch_on
	write_cp15	zero, TLBIALL
	mov	pc, r12
end_routine

routine enable_caches_p526
	mov	r12, lr
	mov	cacheable, #SECTION_TYPE | SECTION_C | SECTION_B | SECTION_SBO
	bl	build_section_map
	write_cp15	zero, INVALIDATE_BOTH_CACHES
	write_cp15	zero, DRAIN_WRITE_BUFFER
	write_cp15	zero, TLBIALL
	read_cp15	r0, SCTLR
	orr	r0, r0, #SCTLR_I
	bl	mmu_switch_on
	write_cp15	zero, TLBIALL
	mov	pc, r12
end_routine

has_vmsa	.req	r11

@ A processor without a VMSA gets its caches and nothing else.
routine enable_caches_armv7
	allow_cp15_barriers SCTLR
	mov	r12, lr
	read_cp15	has_vmsa, ID_MMFR0
	ands	has_vmsa, has_vmsa, #ID_MMFR0_VMSA
	movne	cacheable, #SECTION_TYPE | SECTION_C | SECTION_B
	blne	build_section_map
	write_cp15	zero, CP15DSB
	cmp	has_vmsa, #0
	write_cp15	zero, TLBIALL, ne

	read_cp15	r0, SCTLR
	bic	r0, r0, #SCTLR_TRE | SCTLR_A
	orr	r0, r0, #SCTLR_C | SCTLR_W | SCTLR_P | SCTLR_CP15BEN
	orr	r0, r0, #SCTLR_I | SCTLR_RR
	orr	r0, r0, #SCTLR_U
	beq	1f

	orr	r0, r0, #SCTLR_M
	write_cp15	page_table, TTBR0
	mov	r2, #DACR_DOMAIN0_CLIENT	@ so that execute-never stops speculative fetches
	write_cp15	r2, DACR
	read_cp15	r2, TTBCR
	bic	r2, r2, #TTBCR_EAE | TTBCR_PD0 | TTBCR_N
	write_cp15	r2, TTBCR

1:	write_cp15	zero, CP15ISB
	write_cp15	r0, SCTLR
	read_cp15	r0, SCTLR
	write_cp15	zero, CP15ISB
	mov	pc, r12
end_routine

@ Turns the MMU, the data cache and the write buffer on, before ARMv7.
@ In: r0 = the other bits of SCTLR; page_table. Changes r0, and leaves r1 zero.
routine mmu_switch_on
	orr	r0, r0, #SCTLR_M | SCTLR_C | SCTLR_W
	write_cp15	page_table, TTBR0
	mov	r1, #DACR_ALL_MANAGER
	write_cp15	r1, DACR
	mov	zero, #0
	b	mmu_switch_block

	@ No fetch may straddle the switch, and the return waits for it by depending on the read.
	align_code MMU_SWITCH_ALIGNMENT
landmark mmu_switch_block
	write_cp15	r0, SCTLR
	read_cp15	r0, SCTLR
	sub	pc, lr, r0, lsr #32
end_routine

/* Finding the processor */

@ Runs a slot of the first row that matches the MIDR. The routine there returns to lr.
@ In: r3 = the slot. Out: zero, main_id. Changes r2 and r12.
routine dispatch_cpu_cache_op
	adr	r12, cpu_cache_ops_table
	read_cp15	main_id, MIDR
1:	ldmia	r12, {r1, r2}
	eor	r1, r1, main_id
	ands	zero, r1, r2
	addeq	pc, r12, r3
	add	r12, r12, #ROW_SIZE
	b	1b
end_routine

.macro slot operation, kind
	.ifc	\kind, none
	return
	.else
	b	\operation\()_\kind
	.endif
.endm

.macro processor value, mask, enable, disable, clean
	.word	\value, \mask
	slot	enable_caches, \enable
	slot	disable_caches, \disable
	slot	clean, \clean
.endm

object cpu_cache_ops_table
	@	  MIDR	      mask	  enable    disable   clean
	processor 0x41000000, 0xFF00F000, none,     none,     none
	processor 0x41007000, 0xFFF8FE00, none,     none,     none
	processor 0x41807200, 0xFFFFFF00, armv4,    armv4,    none
	processor 0x41007400, 0xFF00FF00, mpu_7400, mpu_7400, cache_mpu_7400
	processor 0x41009400, 0xFF00FF00, mpu_9400, mpu_9400, dcache_mpu_9400
	processor 0x41069260, 0xFF0FFFF0, armv4,    armv4,    dcache_armv5tej
	processor 0x00007000, 0x0000F000, none,     none,     none
	processor 0x4401A100, 0xFFFFFFE0, armv4,    armv4,    dcache_armv4
	processor 0x6901B110, 0xFFFFFFF0, armv4,    armv4,    dcache_armv4
	processor 0x56056900, 0xFFFFFF00, armv4,    armv4,    dcache_armv4
	processor 0x56158000, 0xFFFFF000, armv4,    armv4,    dcache_armv5tej
	processor 0x56050000, 0xFF0F0000, armv4,    armv4,    dcache_armv5tej
	processor 0x66015261, 0xFF01FFF1, p526,     armv4,    dcache_p526

	@ Any other, by its architecture: ARMv4T, ARMv5TE, ARMv5TEJ, ARMv6, and the CPUID scheme.
	processor 0x00020000, 0x000F0000, armv4,    armv4,    dcache_armv4
	processor 0x00050000, 0x000F0000, armv4,    armv4,    dcache_armv4
	processor 0x00060000, 0x000F0000, armv4,    armv4,    dcache_armv5tej
	processor 0x0007B000, 0x000FF000, armv6,    armv4,    dcache_armv6
	processor 0x000F0000, 0x000F0000, armv7,    armv7,    dcache_armv7

	@ Matches all, and so ends the walk.
	processor 0x00000000, 0x00000000, none,     none,     none
end_object

/* Turning the caches off */

@ Turns the MMU and the data cache off. The caller has cleaned the cache.
@ Changes r0-r3, r9 and r12; the routines of the rows change only r0.
routine disable_caches
	mov	r3, #DISABLE_SLOT
	b	dispatch_cpu_cache_op
end_routine

routine disable_caches_mpu_9400
	clear_sctlr_bits (SCTLR_M | SCTLR_C | SCTLR_W)
	write_cp15	zero, DRAIN_WRITE_BUFFER
	write_cp15	zero, INVALIDATE_DCACHE
	write_cp15	zero, INVALIDATE_ICACHE
	return
end_routine

routine disable_caches_mpu_7400
	clear_sctlr_bits (SCTLR_M | SCTLR_C | SCTLR_W)
	write_cp15	zero, INVALIDATE_MPU_CACHE
	return
end_routine

routine disable_caches_armv4
	clear_sctlr_bits (SCTLR_M | SCTLR_C | SCTLR_W)
	write_cp15	zero, INVALIDATE_BOTH_CACHES
	write_cp15	zero, TLBIALL
	return
end_routine

routine disable_caches_armv7
	clear_sctlr_bits (SCTLR_M | SCTLR_C)
	read_cp15	r0, ID_MMFR0
	tst	r0, #ID_MMFR0_VMSA
	write_cp15	zero, TLBIALL, ne
	write_cp15	zero, BPIALL
	write_cp15	zero, CP15DSB
	write_cp15	zero, CP15ISB
	return
end_routine

/* Cleaning */

@ Writes a range back to memory and invalidates the instruction cache. Most processors clean their
@ whole data cache instead, and none touches it while the flag in destination is set.
@ In: r0 = start, r1 = end, exclusive; destination. Changes r0-r3 and r9-r12.
routine clean_dcache_range
	mov	range_end, r1
	mov	r3, #CLEAN_SLOT
	b	dispatch_cpu_cache_op
end_routine

@ How several of the routines below end.
routine invalidate_icache
	write_cp15	zero, INVALIDATE_ICACHE
	write_cp15	zero, DRAIN_WRITE_BUFFER
	return
end_routine

#define MPU_9400_SEGMENT_SHIFT 5
#define MPU_9400_INDEX_SHIFT 26

@ Cleans 8 segments of 64 entries, one entry at a time. Changes r2 and r3.
routine clean_dcache_mpu_9400
	only_icache_if_caches_off
	mov	r2, #7 << MPU_9400_SEGMENT_SHIFT
1:	orr	r3, r2, #63 << MPU_9400_INDEX_SHIFT
2:	write_cp15	r3, CLEAN_INVALIDATE_DCACHE_ENTRY
	subs	r3, r3, #1 << MPU_9400_INDEX_SHIFT
	bhs	2b
	subs	r2, r2, #1 << MPU_9400_SEGMENT_SHIFT
	bhs	1b
	b	invalidate_icache
end_routine

@ This cache writes through, so it only has to forget.
routine clean_cache_mpu_7400
	tst	destination, #dcache_not_enabled_flag
	return	ne
	write_cp15	zero, INVALIDATE_MPU_CACHE
	return
end_routine

routine clean_dcache_p526
	only_icache_if_caches_off
	write_cp15	zero, CLEAN_INVALIDATE_DCACHE
	b	invalidate_icache
end_routine

routine clean_dcache_armv6
	tst	destination, #dcache_not_enabled_flag
	write_cp15	zero, CLEAN_INVALIDATE_DCACHE, eq
	write_cp15	zero, INVALIDATE_ICACHE
	write_cp15	zero, CLEAN_INVALIDATE_UNIFIED_CACHE, eq
	write_cp15	zero, DRAIN_WRITE_BUFFER
	return
end_routine

line		.req	r0
line_size	.req	r10
last_line	.req	r11

@ In: r0 = start, range_end. Changes r0, r2, r10 and r11.
routine clean_dcache_armv7
	allow_cp15_barriers SCTLR
	tst	destination, #dcache_not_enabled_flag
	bne	2f
	read_cp15	r2, ID_MMFR1
	tst	r2, #ID_MMFR1_WHOLE_CACHE_OPS
	write_cp15	zero, CLEAN_INVALIDATE_DCACHE, ne
	bne	2f

	read_cp15	r2, CTR
	extract	r2, r2, CTR_DMINLINE_SHIFT, CTR_DMINLINE_MASK
	mov	line_size, #4
	mov	line_size, line_size, lsl r2
	sub	r2, line_size, #1
	bic	line, r0, r2
	sub	last_line, range_end, #1
	bic	last_line, last_line, r2
	cmp	line, last_line
	bhi	2f
1:	write_cp15	line, DCCIMVAC
	cmp	line, last_line			@ before the step, which wraps behind the top line
	add	line, line, line_size
	bne	1b

2:	write_cp15	zero, CP15DSB
	write_cp15	zero, ICIALLU
	write_cp15	zero, CP15DSB
	write_cp15	zero, CP15ISB
	return
end_routine

routine clean_dcache_armv5tej
	only_icache_if_caches_off
1:	read_cp15	APSR_nzcv, TEST_CLEAN_INVALIDATE_DCACHE
	bne	1b
	b	invalidate_icache
end_routine

read_length	.req	r2
read_stride	.req	r11

@ Pushes the dirty lines out by reading twice the cache's size of the image's own bytes.
@ In: main_id. Changes r1-r3 and r11.
routine clean_dcache_armv4
	only_icache_if_caches_off
	mov	read_length, #0x10000
	mov	read_stride, #32
	read_cp15	r3, CTR
	cmp	r3, main_id			@ which is what a missing CTR reads as
	beq	1f
	extract	r1, r3, CTR_DSIZE_SHIFT, CTR_DSIZE_MASK
	mov	read_length, #2 * 512
	mov	read_length, read_length, lsl r1
	tst	r3, #CTR_DSIZE_M
	addne	read_length, read_length, read_length, lsr #1
	extract	r1, r3, CTR_DLINE_SHIFT, CTR_DLINE_MASK
	mov	read_stride, #8
	mov	read_stride, read_stride, lsl r1

1:	adr	r1, clean_dcache_armv4
	bic	r1, r1, #64 - 1			@ the longest line
2:	ldr	r3, [r1], read_stride
	subs	read_length, read_length, read_stride
	bne	2b

	mov	zero, #0
	write_cp15	zero, INVALIDATE_ICACHE
	write_cp15	zero, INVALIDATE_DCACHE
	write_cp15	zero, DRAIN_WRITE_BUFFER
	return
end_routine
