/*
 * Tests how the start of RAM is picked from a device tree. Trees are put together from source
 * fragments, compiled and handed over with a default address. The default is kept if the tree
 * cannot be read or gives no usable range; otherwise the lowest start wins, unless a memory range
 * holds the default.
 */
#include "decompressor/ram_start.h"
#include "tests/support/device_tree.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t default_start = 0x88000000;

std::string cells(int address, int size)
{
    return "#address-cells = <" + std::to_string(address) + ">; #size-cells = <" +
           std::to_string(size) + ">;";
}

std::string memory(const std::string& reg, const std::string& more = "")
{
    // Numbers the nodes, since siblings in one tree must not share a name.
    static int count = 0;
    return "m" + std::to_string(++count) + " { device_type = \"memory\"; reg = <" + reg + ">; " +
           more + " };";
}

std::string usable(const std::string& range)
{
    return "chosen { quarn,usable-memory-range = <" + range + ">; };";
}

TEST(RamStart, FollowsTheTree)
{
    const std::string low = memory("0x40000000 0x1000000");
    const std::string around_default = memory("0x80000000 0x20000000");
    // A range from 0x80000000 of 0x8000000 bytes ends at the default without holding it, so its
    // own start is used. Starts are rounded up to 2 MiB: 0x80000001 gives 0x80200000, and
    // 0xFFE00001 would pass 4 GiB and is dropped. With a usable range the memory is cut to it and
    // the default has no priority: 0x70000000 to 0x90000000 gives 0x80000000, although the default
    // lies inside.
    const struct {
        std::string root;
        uint32_t start;
    } cases[] = {
        {"", default_start},
        {low, 0x40000000},
        {low + around_default, default_start},
        {memory("0x1000 0x1000 0x88000000 1"), default_start},
        {memory("0x80000000 0x8000000"), 0x80000000}, // ends at the default
        {memory("0x60000000 1") + "bus { " + low + " };" + memory("0x50000000 1"), 0x40000000},
        {memory("0 1"), 0},
        {memory("0x80000001 1"), 0x80200000},
        {memory("0xFFE00000 1"), 0xFFE00000},
        {memory("0xFFE00001 1"), default_start},
        {memory("0x1000 0 0x40000000 1 0x2000"), 0x40000000},
        {"memory { reg = <0 1>; }; other { device_type = \"memory2\"; reg = <0 1>; };",
         default_start},
        {"m { device_type = [6D 65 6D 6F 72 79]; reg = <0 1>; };", default_start}, // lacks its NUL

        {memory("0 1", "quarn,usable-memory = <0x50000000 1>;"), 0x50000000},
        {memory("0 1", "quarn,usable-memory;") + low, 0x40000000},

        {cells(2, 2) + memory("1 0 0 1  0 0x90000000 1 0"), 0x90000000},
        {cells(2, 2) + memory("0 0x40000000 1 0"), default_start},
        {cells(2, 2) + memory("0 0x40000000 0xFFFFFFFF 0xFFFFFFFF"), default_start},
        {cells(2, 1) + memory("0 0x40000000 1"), 0x40000000},
        {"#address-cells = [02];" + low, 0x40000000},
        {cells(3, 1) + memory("0 0 0 1"), default_start},
        {cells(1, 3) + memory("0 1 1 1"), default_start},
        {cells(0, 1) + low, default_start},
        {cells(1, 0) + low, default_start},

        {usable("0x90000000 0x1000000 0 1") + around_default, 0x90000000},
        {usable("0x70000000 0x20000000") + low + around_default, 0x80000000},
        {usable("0x41000000 0x1000000") + low, default_start},
        {usable("0x40000000 0") + low, default_start},
        {usable("0x90000000") + low, 0x40000000},
        {cells(2, 1) + usable("1 0x40000000 1") + memory("0 0x40000000 1"), default_start},
    };
    for (const auto& [root, start] : cases)
        EXPECT_EQ(pick_ram_start(default_start, compile_tree(root).data()), start) << root;
}

TEST(RamStart, IsTheDefaultWithoutATree)
{
    EXPECT_EQ(pick_ram_start(default_start, nullptr), default_start);
    // These four bytes are no valid magic number, and there is nothing behind them to read.
    EXPECT_EQ(pick_ram_start(default_start, noise(4).data()), default_start);

    bytes tree = tree_with_memory(0, 1);
    // Keeps the 40 bytes of a valid header, so the damage is met only once the structure is
    // walked.
    std::ranges::copy(noise(tree.size() - 40), tree.begin() + 40); // all but the header
    EXPECT_EQ(pick_ram_start(default_start, tree.data()), default_start);
}

TEST(RamStart, IsTheDefaultWhenTheStructureIsNotAligned)
{
    const bytes tree = tree_with_memory(0, 1);
    // A gap of 4 keeps the structure on a word boundary, so the tree is read and gives 0; gaps of
    // 1 and 2 do not.
    for (const uint32_t gap : {1, 2, 4}) {
        const bytes moved = with_gap_before(tree_field::structure, gap, tree);
        EXPECT_EQ(pick_ram_start(default_start, moved.data()), gap == 4 ? 0 : default_start);
    }
    // Here the whole tree is shifted by two bytes, with its inner offsets unchanged.
    EXPECT_EQ(pick_ram_start(default_start, (bytes(2) + tree).data() + 2), default_start);
}

} // namespace
