/*
 * The smallest of hypervisors. It lets an image that was entered in HYP mode do its work in SVC
 * mode and still come back. A request is an HVC with r0 = the function and r1 = its argument.
 */

#include "decompressor/road.inc"

#define HYP_SHIM_SET_VBAR 0
#define HYP_SHIM_BRANCH 1
#define HYP_SHIM_BAD_CALL 0x0BADCA11

.macro shim_request function
	mov	r1, r0
	mov	r0, #\function
	armv7	hvc 0
	return
.endm

	.section .startup.hyp_shim, "ax"

@ In HYP mode, installs the shim and makes HYP invisible to SVC mode. Otherwise does nothing.
@ Changes r4, and in HYP mode r7.
routine hyp_shim_setup
	compare_mode r4, cpsr, PSR_MODE_HYP
	return	ne

	adr	r7, hyp_shim_vectors
	write_cp15	r7, HVBAR

	@ No traps, no translation, no caches.
	mov	r4, #0
	write_cp15	r4, HCR
	write_cp15	r4, HCPTR
	write_cp15	r4, HSTR
	write_cp15	r4, HSCTLR
	read_cp15	r7, HDCR
	and	r7, r7, #HDCR_HPMN
	write_cp15	r7, HDCR

	read_cp15	r7, SCTLR
	orr	r7, r7, #SCTLR_CP15BEN
	bic	r7, r7, #SCTLR_ITD | SCTLR_SED
	bic	r7, r7, #SCTLR_WXN | SCTLR_UWXN
	write_cp15	r7, SCTLR

	@ SVC mode reads these two in place of the real ones.
	read_cp15	r7, MIDR
	write_cp15	r7, VPIDR
	read_cp15	r7, MPIDR
	write_cp15	r7, VMPIDR

	read_cp15	r7, ID_PFR1
	tst	r7, #ID_PFR1_GIC
	return	eq
	read_cp15	r7, ICC_HSRE
	orr	r7, r7, #ICC_HSRE_SRE | ICC_HSRE_ENABLE
	write_cp15	r7, ICC_HSRE
	armv7	isb
	read_cp15	r7, ICC_HSRE
	tst	r7, #ICC_HSRE_SRE		@ a higher level can keep it clear
	return	eq
	write_cp15	r4, ICH_HCR
	return
end_routine

@ Serves a request, in HYP mode. Out: r0 = 0 or HYP_SHIM_BAD_CALL; changes no other register.
routine hyp_shim_call
	cmp	r0, #HYP_SHIM_BRANCH
	moveq	pc, r1
	cmp	r0, #HYP_SHIM_SET_VBAR
	write_cp15	r1, HVBAR, eq		@ the eret synchronizes it
	ldrne	r0, =HYP_SHIM_BAD_CALL
	armv7	eret
end_routine

@ Points the HYP vectors at r0. Out: r0 = 0. Changes r1.
routine hyp_shim_set_vbar
	shim_request HYP_SHIM_SET_VBAR
end_routine

@ Goes on at r0 in HYP mode. Changes r0 and r1.
routine hyp_branch_to
	shim_request HYP_SHIM_BRANCH
end_routine

	hyp_vectors hyp_shim_vectors, ., hyp_shim_call

	.ltorg
