// The fields of the CPSR and the SPSRs.
#pragma once

#define PSR_MODE_MASK 0x1F
#define PSR_MODE_SVC 0x13
#define PSR_MODE_HYP 0x1A
#define PSR_MODE_SYS 0x1F
#define PSR_PRIVILEGE_BITS 0x03 // both clear in user mode alone

#define PSR_F (1 << 6) // masks FIQ
#define PSR_I (1 << 7) // masks IRQ
#define PSR_A (1 << 8) // masks asynchronous aborts

#define PSR_CONTROL_BYTE 0xFF
