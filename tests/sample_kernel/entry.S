/* The sample kernel's first instructions, and what C++ cannot say. It runs at any address. */

#include "arm/macros.inc"

	.section .entry, "ax"

routine kernel_start
	b	1f
landmark kernel_length
	.word	kernel_end - kernel_start	@ a test that appends bytes writes the new length here
1:	adr	sp, kernel_start		@ the page table's 16 KiB are free on both roads
	mrs	r3, cpsr
	b	kernel_main
end_routine

	cp15_reader read_midr, MIDR
	cp15_reader read_id_pfr1, ID_PFR1

@ Out: r0, r1 = the virtual counter of the generic timer.
routine read_cntvct
	armv7	mrrc p15, 1, r0, r1, c14
	return
end_routine

@ Asks the emulator or debugger. In: r0 = the operation, r1 = its argument.
routine semihosting_call
	svc	#0x123456
	return
end_routine
