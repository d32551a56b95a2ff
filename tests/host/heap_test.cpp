/*
 * Tests a heap that hands out rising addresses in steps of eight and takes nothing back until the
 * count of live blocks falls to zero.
 */
#include "decompressor/heap.h"
#include "lib/address.h"

#include <gtest/gtest.h>

namespace {

void start_heap(uint32_t start, uint32_t end)
{
    heap_start = start;
    heap_end = end;
    heap_next = 0;
    heap_live_count = 0;
}

uint32_t allocate(uint32_t size)
{
    return address_of(heap_alloc(size));
}

TEST(Heap, HandsOutAlignedBlocksAndStartsAnewOnceAllAreBack)
{
    start_heap(0x1004, 0x2000);
    EXPECT_EQ(allocate(1), 0x1008u);
    EXPECT_EQ(allocate(0), 0x1010u);
    heap_free(nullptr);
    EXPECT_EQ(allocate(0x80000000), 0u); // and changes nothing
    EXPECT_EQ(allocate(8), 0x1010u);
    // Three blocks went out and one came back, so these two bring the count to zero and the next
    // block is the first again.
    heap_free(nullptr);
    heap_free(nullptr);
    EXPECT_EQ(allocate(8), 0x1008u);
}

TEST(Heap, StaysFullAfterARequestThatDidNotFit)
{
    constexpr uint32_t start = 0xF0000000;
    // Ends at the bound; wraps to below the heap; wraps to 0, which would mean "unused".
    for (const uint32_t size : {0xFF8, 0x7FFFFFFF, 0x0FFFFFF8}) {
        // With 8 bytes taken, 0xFF8 more ends exactly at the end of the heap and is already too
        // much.
        start_heap(start, start + 0x1000);
        EXPECT_EQ(allocate(8), start);
        EXPECT_EQ(allocate(size), 0u);
        EXPECT_EQ(allocate(0), 0u);
        heap_free(nullptr);
        EXPECT_EQ(allocate(0xFFF), start);
    }
}

} // namespace
