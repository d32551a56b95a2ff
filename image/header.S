/*
 * The first page of the file. It makes the file an ARM boot image and a PE32 application at once.
 * The image is linked at 0, so a symbol's value is both its file offset and its RVA.
 */

#include "arm/macros.inc"
#include "image/layout.h"

#define PE_MACHINE_ARM 0x01C2
#define PE_SECTION_COUNT 2
#define PE_FILE_EXECUTABLE 0x0002
#define PE_FILE_NO_LINE_NUMBERS 0x0004
#define PE_FILE_32_BIT 0x0100
#define PE_FILE_NO_DEBUG_INFO 0x0200

#define PE32_MAGIC 0x010B
#define PE_SUBSYSTEM_EFI_APPLICATION 10
#define PE_DIRECTORY_COUNT 6

#define PE_SECTION_CODE 0x00000020
#define PE_SECTION_DATA 0x00000040
#define PE_SECTION_EXECUTE 0x20000000
#define PE_SECTION_READ 0x40000000
#define PE_SECTION_WRITE 0x80000000

.macro pe_section name, start, memory_size, file_size, characteristics
1:	.ascii	"\name"
	.org	1b + 8
	.word	\memory_size			@ VirtualSize
	.word	\start				@ VirtualAddress
	.word	\file_size			@ SizeOfRawData
	.word	\start				@ PointerToRawData
	.word	0, 0				@ no relocations and no line numbers,
	.short	0, 0				@ and their counts
	.word	\characteristics
.endm

	.section .header, "ax"

@ A classic loader jumps to the first word. No register changes on the way to boot_image_entry.
routine boot_image_header
	eor	r5, r5, #0x4D000		@ its encoding begins with "MZ"
	eor	r5, r5, #0x4D000		@ and this undoes it
	.rept	6
	mov	r0, r0
	.endr
	b	boot_image_entry

	.word	BOOT_IMAGE_MAGIC
	.word	0				@ start address: runs wherever it is placed
	.word	image_end
	.word	BOOT_IMAGE_BYTE_ORDER
	.word	BOOT_IMAGE_EXT_MARKER
	.word	boot_image_ext_table
	.word	pe_header - boot_image_header	@ e_lfanew
end_routine

object pe_header
	.ascii	"PE\0\0"
	.short	PE_MACHINE_ARM			@ Machine
	.short	PE_SECTION_COUNT		@ NumberOfSections
	.word	0				@ TimeDateStamp
	.word	0, 0				@ PointerToSymbolTable, NumberOfSymbols
	.short	.Lsections - .Loptional_header	@ SizeOfOptionalHeader
	.short	PE_FILE_EXECUTABLE | PE_FILE_NO_LINE_NUMBERS | PE_FILE_32_BIT | PE_FILE_NO_DEBUG_INFO

.Loptional_header:
	.short	PE32_MAGIC
	.byte	0x02, 0x14			@ MajorLinkerVersion, MinorLinkerVersion
	.word	pe_text_size			@ SizeOfCode
	.word	pe_data_memory_size		@ SizeOfInitializedData
	.word	0				@ SizeOfUninitializedData
	.word	firmware_entry			@ AddressOfEntryPoint
	.word	text_start			@ BaseOfCode
	.word	data_start			@ BaseOfData
	.word	0				@ ImageBase
	.word	PE_SECTION_ALIGNMENT
	.word	PE_FILE_ALIGNMENT
	.short	0, 0				@ Major- and MinorOperatingSystemVersion
	.short	3, 0				@ Major- and MinorImageVersion
	.short	0, 0				@ Major- and MinorSubsystemVersion
	.word	0				@ Win32VersionValue
	.word	pe_image_size			@ SizeOfImage
	.word	text_start			@ SizeOfHeaders
	.word	0				@ CheckSum
	.short	PE_SUBSYSTEM_EFI_APPLICATION
	.short	0				@ DllCharacteristics
	.word	0, 0				@ SizeOfStackReserve, SizeOfStackCommit
	.word	0, 0				@ SizeOfHeapReserve, SizeOfHeapCommit
	.word	0				@ LoaderFlags
	.word	PE_DIRECTORY_COUNT		@ NumberOfRvaAndSizes
	.fill	PE_DIRECTORY_COUNT, 8, 0	@ all empty: nothing needs relocating

.Lsections:
	pe_section .text, text_start, pe_text_size, pe_text_size, \
		(PE_SECTION_CODE | PE_SECTION_EXECUTE | PE_SECTION_READ)
	pe_section .data, data_start, pe_data_memory_size, pe_data_file_size, \
		(PE_SECTION_DATA | PE_SECTION_READ | PE_SECTION_WRITE)
end_object

	.word	NOP_HINT, NOP_HINT
