#include "decompressor/xz/decode.h"

#include "decompressor/heap.h"

#include <lzma.h>

namespace {

// liblzma always asks for one element.
void* allocate(void*, size_t, size_t size)
{
    return heap_alloc(size);
}

// liblzma also releases blocks that it never got, which the heap must not count.
void release(void*, void* block)
{
    if (block != nullptr)
        heap_free(block);
}

const char* describe_failure(lzma_ret result)
{
    switch (result) {
    case LZMA_MEM_ERROR:
        return "XZ decompressor ran out of memory";
    case LZMA_FORMAT_ERROR:
        return "Input is not in the XZ format (wrong magic bytes)";
    case LZMA_OPTIONS_ERROR:
    case LZMA_UNSUPPORTED_CHECK:
        return "Input was encoded with settings that are not supported by this XZ decoder";
    case LZMA_DATA_ERROR:
    case LZMA_BUF_ERROR:
        return "XZ-compressed data is corrupt";
    default:
        return "Bug in the XZ decompressor";
    }
}

} // namespace

int decode_xz_buffer(const uint8_t* input, uint32_t input_size, uint8_t* output,
                     uint32_t output_room, void (*error)(const char* message))
{
    // Member by member: an initialiser would be copied from a constant with absolute addresses.
    lzma_allocator allocator{};
    allocator.alloc = allocate;
    allocator.free = release;

    uint64_t no_memory_limit = UINT64_MAX;
    size_t input_position = 0;
    size_t output_position = 0;
    // Without the flag, a stream with a check that was not built in would pass unchecked.
    const lzma_ret result = lzma_stream_buffer_decode(
        &no_memory_limit, LZMA_TELL_UNSUPPORTED_CHECK, &allocator, input, &input_position,
        input_size, output, &output_position, output_room);
    if (result == LZMA_OK)
        return 0;
    error(describe_failure(result));
    return -1;
}
