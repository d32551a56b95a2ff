// Stands in for liblzma's lz_decoder.c, which would allocate the dictionary that the stream
// declares, 128 MiB, and copy every byte out of it. Here the whole output is one buffer, so that
// buffer is the dictionary.

#include "decompressor/xz/liblzma_private.h"
#include "lib/address.h"

namespace {

// Has the dictionary's first byte lie at `start`. liblzma counts it as LZ_DICT_INIT_POS.
void place(lzma_dict& dictionary, uint8_t* start, size_t room)
{
    dictionary.buf = pointer_at<uint8_t>(address_of(start) - LZ_DICT_INIT_POS);
    dictionary.limit = LZ_DICT_INIT_POS + room;
    dictionary.size = dictionary.limit;
}

// Decodes a whole block in one call. There can be no second: the branch filter rewrites the output
// as soon as this returns, and the history with it.
lzma_ret decode_block(void* coder, const lzma_allocator*, const uint8_t* in, size_t* in_pos,
                      size_t in_size, uint8_t* out, size_t* out_pos, size_t out_size, lzma_action)
{
    const auto& lzma2 = *static_cast<lzma_lz_decoder*>(coder);

    // One turn for each time that the stream starts a new dictionary.
    for (;;) {
        uint8_t* const start = out + *out_pos;
        const size_t room = out_size - *out_pos;
        lzma_dict dictionary{};
        dictionary.pos = LZ_DICT_INIT_POS;

        // The decoder reads the byte before its first and wants a 0 there. That byte is not ours,
        // so the first is decoded aside.
        uint8_t aside[2] = {};
        place(dictionary, &aside[1], room != 0 ? 1 : 0);
        lzma_ret result = lzma2.code(lzma2.coder, &dictionary, in, in_pos, in_size);

        if (!dict_is_empty(&dictionary)) {
            *start = aside[1];
            place(dictionary, start, room);
            if (result == LZMA_OK && !dictionary.need_reset)
                result = lzma2.code(lzma2.coder, &dictionary, in, in_pos, in_size);
            *out_pos += dictionary.pos - LZ_DICT_INIT_POS;
        }

        if (result != LZMA_OK)
            return result;
        if (!dictionary.need_reset)
            return LZMA_BUF_ERROR; // the input or the room ended before the block did
    }
}

void release_decoder(void* coder, const lzma_allocator* allocator)
{
    const auto& lzma2 = *static_cast<lzma_lz_decoder*>(coder);
    if (lzma2.end != nullptr)
        lzma2.end(lzma2.coder, allocator);
    lzma_free(coder, allocator);
}

} // namespace

lzma_ret lzma_lz_decoder_init(lzma_next_coder* next, const lzma_allocator* allocator,
                              const lzma_filter_info* filters,
                              lzma_ret (*lz_init)(lzma_lz_decoder*, const lzma_allocator*, lzma_vli,
                                                  const void*, lzma_lz_options*))
{
    if (next->coder == nullptr) {
        next->coder = lzma_alloc(sizeof(lzma_lz_decoder), allocator);
        if (next->coder == nullptr)
            return LZMA_MEM_ERROR;
        *static_cast<lzma_lz_decoder*>(next->coder) = {};
        next->code = decode_block;
        next->end = release_decoder;
    }
    lzma_lz_options declared_dictionary;
    return lz_init(static_cast<lzma_lz_decoder*>(next->coder), allocator, filters->id,
                   filters->options, &declared_dictionary);
}
