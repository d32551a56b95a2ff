/* Each routine gives its register in r0, and changes nothing else. */

#include "arm/macros.inc"

	.text

routine read_cpsr
	mrs	r0, cpsr
	return
end_routine

	cp15_reader read_sctlr, SCTLR
	cp15_reader read_hsctlr, HSCTLR
	cp15_reader read_id_mmfr0, ID_MMFR0
