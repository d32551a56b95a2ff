// The system control coprocessor. A register or an operation is named as "opc1, CRn, CRm, opc2",
// ready for read_cp15 and write_cp15; its fields follow it.
#pragma once

// Identification

#define MIDR 0, c0, c0, 0
#define MPIDR 0, c0, c0, 5

#define CTR 0, c0, c0, 1
#define CTR_DMINLINE_SHIFT 16 // ARMv7: the smallest data line holds 4 << n bytes
#define CTR_DMINLINE_MASK 0xF
#define CTR_DSIZE_SHIFT 18 // before ARMv7: the data cache holds 512 << n bytes,
#define CTR_DSIZE_MASK 0x7
#define CTR_DSIZE_M (1 << 14) // or half as much again,
#define CTR_DLINE_SHIFT 12    // in lines of 8 << n bytes
#define CTR_DLINE_MASK 0x3

#define ID_PFR1 0, c0, c1, 1
#define ID_PFR1_GIC 0xF0000000

#define ID_MMFR0 0, c0, c1, 4
#define ID_MMFR0_VMSA 0xF

#define ID_MMFR1 0, c0, c1, 5
#define ID_MMFR1_WHOLE_CACHE_OPS 0xF0000

// Control

#define SCTLR 0, c1, c0, 0
#define SCTLR_M (1 << 0)       // MMU, or protection unit
#define SCTLR_A (1 << 1)       // alignment faults
#define SCTLR_C (1 << 2)       // data cache
#define SCTLR_W (1 << 3)       // write buffer
#define SCTLR_P (1 << 4)       // 32-bit exception handlers
#define SCTLR_D (1 << 5)       // before ARMv7: 32-bit data addresses
#define SCTLR_CP15BEN (1 << 5) // ARMv7: the barriers of this coprocessor; in HSCTLR too
#define SCTLR_ITD (1 << 7)
#define SCTLR_SED (1 << 8)
#define SCTLR_I (1 << 12)  // instruction cache
#define SCTLR_RR (1 << 14) // round-robin replacement
#define SCTLR_WXN (1 << 19)
#define SCTLR_UWXN (1 << 20)
#define SCTLR_U (1 << 22)   // unaligned accesses as in ARMv6
#define SCTLR_TRE (1 << 28) // TEX remap

// Translation

#define TTBR0 0, c2, c0, 0

#define TTBCR 0, c2, c0, 2
#define TTBCR_N 0x7
#define TTBCR_PD0 (1 << 4)
#define TTBCR_EAE 0x80000000

#define DACR 0, c3, c0, 0
#define DACR_ALL_MANAGER 0xFFFFFFFF
#define DACR_DOMAIN0_CLIENT 0xFFFFFFFD // the others stay managers

#define TLBIALL 0, c8, c7, 0

// A first-level descriptor that maps one section.
#define SECTION_SHIFT 20
#define SECTION_SIZE (1 << SECTION_SHIFT)
#define SECTION_TYPE 0x2
#define SECTION_B (1 << 2)
#define SECTION_C (1 << 3)
#define SECTION_XN (1 << 4)  // ARMv7: execute never
#define SECTION_SBO (1 << 4) // before that: should be one
#define SECTION_FULL_ACCESS (3 << 10)

// Protection units. One with a unified cache has only the data side.

#define MPU_DATA_CACHEABLE 0, c2, c0, 0
#define MPU_CODE_CACHEABLE 0, c2, c0, 1
#define MPU_BUFFERABLE 0, c3, c0, 0
#define MPU_REGION7_BIT (1 << 7)

#define MPU_DATA_ACCESS 0, c5, c0, 0
#define MPU_CODE_ACCESS 0, c5, c0, 1
#define MPU_REGION7_FULL_ACCESS (3 << 14)

#define MPU_DATA_REGION7 0, c6, c7, 0
#define MPU_CODE_REGION7 0, c6, c7, 1
#define MPU_REGION_ALL_MEMORY 0x3F // enabled, 4 GiB from address 0

// Caches and barriers. An operation without an address wants 0 as its operand.

#define INVALIDATE_MPU_CACHE 0, c7, c0, 0
#define INVALIDATE_ICACHE 0, c7, c5, 0
#define INVALIDATE_DCACHE 0, c7, c6, 0
#define INVALIDATE_BOTH_CACHES 0, c7, c7, 0
#define CLEAN_INVALIDATE_DCACHE 0, c7, c14, 0
#define CLEAN_INVALIDATE_DCACHE_ENTRY 0, c7, c14, 2
#define TEST_CLEAN_INVALIDATE_DCACHE 0, c7, c14, 3
#define CLEAN_INVALIDATE_UNIFIED_CACHE 0, c7, c15, 0
#define DRAIN_WRITE_BUFFER 0, c7, c10, 4

// ARMv7 has its own names, some for the same encodings.
#define ICIALLU INVALIDATE_ICACHE
#define BPIALL 0, c7, c5, 6
#define DCCIMVAC 0, c7, c14, 1
#define CP15DSB DRAIN_WRITE_BUFFER
#define CP15ISB 0, c7, c5, 4

// HYP mode

#define VPIDR 4, c0, c0, 0
#define VMPIDR 4, c0, c0, 5

#define HSCTLR 4, c1, c0, 0
#define HSCTLR_M (1 << 0)
#define HSCTLR_C (1 << 2)
#define HSCTLR_TE (1 << 30) // exceptions are taken in Thumb state

#define HCR 4, c1, c1, 0

#define HDCR 4, c1, c1, 1
#define HDCR_HPMN 0x1F

#define HCPTR 4, c1, c1, 2
#define HSTR 4, c1, c1, 3
#define HVBAR 4, c12, c0, 0

#define ICC_HSRE 4, c12, c9, 5
#define ICC_HSRE_SRE (1 << 0)
#define ICC_HSRE_ENABLE (1 << 3)

#define ICH_HCR 4, c12, c11, 0
