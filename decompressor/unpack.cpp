#include "decompressor/unpack.h"

#include "decompressor/heap.h"
#include "decompressor/print_text.h"
#include "decompressor/xz/decode.h"
#include "image/halt.h"
#include "lib/address.h"
#include "lib/unaligned.h"

// The XZ stream, and behind it the size that it unpacks to.
extern "C" const uint8_t payload_start[];
extern "C" const uint8_t payload_end[];

void unpack_kernel_image(uint8_t* destination, uint32_t heap_first, uint32_t heap_limit)
{
    heap_start = heap_first;
    heap_end = heap_limit;

    print_text("Uncompressing Quarn...");
    const uint32_t size = address_of(payload_end) - address_of(payload_start);
    const auto unpacked_size =
        read_little_endian<uint32_t>(payload_start + size - sizeof(uint32_t));
    if (decode_xz_buffer(payload_start, size, destination, unpacked_size, halt_with_message) != 0)
        halt_with_message("decompressor returned an error");
    print_text(" done, booting the kernel.\n");
}
