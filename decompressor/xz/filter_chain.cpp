// Stands in for liblzma's filter_decoder.c, whose table of functions would be absolute addresses.
// Two chains are known: LZMA2 alone, and LZMA2 behind the filter for ARM branches.

#include "decompressor/xz/liblzma_private.h"

namespace {

bool is_known_chain(const lzma_filter* filters)
{
    if (filters->id == LZMA_FILTER_ARM)
        ++filters;
    return filters[0].id == LZMA_FILTER_LZMA2 && filters[1].id == LZMA_VLI_UNKNOWN;
}

} // namespace

lzma_ret lzma_properties_decode(lzma_filter* filter, const lzma_allocator* allocator,
                                const uint8_t* props, size_t props_size) noexcept
{
    filter->options = nullptr;
    if (filter->id == LZMA_FILTER_LZMA2)
        return lzma_lzma2_props_decode(&filter->options, allocator, props, props_size);
    if (filter->id == LZMA_FILTER_ARM)
        return lzma_simple_props_decode(&filter->options, allocator, props, props_size);
    return LZMA_OPTIONS_ERROR;
}

// The stream decoder asks this first, and refuses a chain for which the answer is UINT64_MAX. Any
// other figure will do, because it is given no limit to compare it with.
uint64_t lzma_raw_decoder_memusage(const lzma_filter* filters) noexcept
{
    return is_known_chain(filters) ? LZMA_MEMUSAGE_BASE : UINT64_MAX;
}

lzma_ret lzma_raw_decoder_init(lzma_next_coder* next, const lzma_allocator* allocator,
                               const lzma_filter* options)
{
    lzma_filter_info chain[3] = {}; // a link without `init` ends it
    lzma_filter_info* link = chain;
    if (options->id == LZMA_FILTER_ARM) {
        *link++ = {LZMA_FILTER_ARM, lzma_simple_arm_decoder_init, options->options};
        ++options;
    }
    *link = {LZMA_FILTER_LZMA2, lzma_lzma2_decoder_init, options->options};
    return lzma_next_filter_init(next, allocator, chain);
}
