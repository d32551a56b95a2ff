// The cache and MMU operations of each row, in their order. QEMU models no caches, so nothing else
// would show one missing.

#include "tests/processor/processor.h"
#include "tests/support/named_cases.h"

#include <set>

namespace {

constexpr uint32_t load_address = 0xA0000000;
constexpr uint32_t destination = 0x80008000;
constexpr uint32_t page_table = 0x80004000;

// Runs an operation, checks the registers it must keep, and gives what it did after the MIDR read.
std::string operate(processor& cpu, const std::string& operation, uint32_t r4,
                    const std::vector<uint32_t>& values = {})
{
    cpu.set_reg(4, r4);
    std::map<int, uint32_t> kept;
    for (const int number : {4, 5, 6, 7, 8, 10, 11, sp})
        kept[number] = cpu.reg(number);
    if (operation != "disable_caches")
        std::erase_if(kept, [](auto entry) { return entry.first == 10 || entry.first == 11; });
    if (operation == "enable_caches")
        kept.erase(6);

    EXPECT_EQ(cpu.call(operation, values), stop::returned);
    for (const auto& [number, value] : kept)
        EXPECT_EQ(cpu.reg(number), value) << operation << " changed r" << number;
    EXPECT_EQ(cpu.trace.at(0), "?MIDR");
    cpu.trace.erase(cpu.trace.begin());
    return cpu.take_trace();
}

// Enabling starts from an SCTLR of 0x2, and the other two from one of all ones.
const std::string switch_on = "c2,c0,0=0x80004000 c3,c0,0=0xffffffff SCTLR=";
const std::string on_v4 = "c7,c10,4 c8,c7,0 ?SCTLR " + switch_on + "0x503f ?SCTLR c8,c7,0";
const std::string on_v6 =
    "?SCTLR SCTLR=0x400000 c7,c10,4 c8,c7,0 ?SCTLR " + switch_on + "0x40503d ?SCTLR c8,c7,0";
const std::string on_p526 =
    "c7,c7,0 c7,c10,4 c8,c7,0 ?SCTLR " + switch_on + "0x100f ?SCTLR c8,c7,0";
const std::string on_v7 = "?SCTLR SCTLR=0x22 isb ?ID_MMFR0 c7,c10,4 c8,c7,0 ?SCTLR "
                          "c2,c0,0=0x80004000 c3,c0,0=0xfffffffd ?c2,c0,2 c2,c0,2=0x7fffffe8 "
                          "c7,c5,4 SCTLR=0x40503d ?SCTLR c7,c5,4";
const std::string on_7400 = "c6,c7,0=0x3f c2,c0,0=0x80 c3,c0,0=0x80 c5,c0,0=0xc000 "
                            "c7,c0,0 ?SCTLR SCTLR=0xf c7,c0,0";
const std::string on_9400 = "c6,c7,0=0x3f c6,c7,1=0x3f c2,c0,0=0x80 c2,c0,1=0x80 c3,c0,0=0x80 "
                            "c5,c0,1=0xc000 c5,c0,0=0xc000 c7,c10,4 c7,c5,0 c7,c6,0 "
                            "?SCTLR SCTLR=0x102f c7,c5,0 c7,c6,0";

const std::string off_v4 = "?SCTLR SCTLR=0xfffffff2 c7,c7,0 c8,c7,0";
const std::string off_v7 = "?SCTLR SCTLR=0xfffffffa ?ID_MMFR0 c8,c7,0 c7,c5,6 c7,c10,4 c7,c5,4";
const std::string off_7400 = "?SCTLR SCTLR=0xfffffff2 c7,c0,0";
const std::string off_9400 = "?SCTLR SCTLR=0xfffffff2 c7,c10,4 c7,c6,0 c7,c5,0";

const std::string clean_v4 = "?CTR c7,c5,0 c7,c6,0 c7,c10,4";
const std::string clean_v5 = "?c7,c14,3 ?c7,c14,3 ?c7,c14,3 c7,c5,0 c7,c10,4";
const std::string clean_v6 = "c7,c14,0 c7,c5,0 c7,c15,0 c7,c10,4";
const std::string clean_p526 = "c7,c14,0 c7,c5,0 c7,c10,4";
const std::string icache_only = "c7,c5,0 c7,c10,4";
const std::string barriers_v7 = "c7,c10,4 c7,c5,0 c7,c10,4 c7,c5,4";
const std::string clean_v7 = "?SCTLR ?ID_MMFR1 ?CTR c7,c14,1=0x80008000 " + barriers_v7;

std::string clean_9400()
{
    std::string trace;
    for (uint32_t segment = 8; segment-- > 0;)
        for (uint32_t index = 64; index-- > 0;)
            trace += segment + index == 0 ? "c7,c14,2 "
                                          : "c7,c14,2=" + hex(index << 26 | segment << 5) + " ";
    return trace + "c7,c5,0 c7,c10,4";
}

struct row {
    const char* name;
    uint32_t midr;
    std::string enable = {}, disable = {}, clean = {};
    uint32_t cacheable = 0; // the low bits of a cacheable section; 0 without a page table
    std::string clean_while_off = {};
};

// Where it can, a row's MIDR also matches a later row that would do something else.
const row rows[] = {
    {"row1", 0x41020610},
    {"row2", 0x41027100},
    {"row3", 0x41807204, on_v4, off_v4, "", 0xC1E},
    {"row4", 0x41807400, on_7400, off_7400, "c7,c0,0"},
    {"row5", 0x41059461, on_9400, off_9400, clean_9400(), 0, icache_only},
    {"row6", 0x41069265, on_v4, off_v4, clean_v5, 0xC1E, icache_only},
    {"row7", 0x510F7000},
    {"row8", 0x4401A10F, on_v4, off_v4, clean_v4, 0xC1E, icache_only},
    {"row9", 0x6901B119, on_v4, off_v4, clean_v4, 0xC1E, icache_only},
    {"row10", 0x56056935, on_v4, off_v4, clean_v4, 0xC1E, icache_only},
    {"row11", 0x56158400, on_v4, off_v4, clean_v5, 0xC1E, icache_only},
    {"row12", 0x56251311, on_v4, off_v4, clean_v5, 0xC1E, icache_only},
    {"row13", 0x66055261, on_p526, off_v4, clean_p526, 0xC1E, icache_only},
    {"row14", 0x54029252, on_v4, off_v4, clean_v4, 0xC1E, icache_only},
    {"row15", 0x69052D00, on_v4, off_v4, clean_v4, 0xC1E, icache_only},
    {"row16", 0x4106A262, on_v4, off_v4, clean_v5, 0xC1E, icache_only},
    {"row17", 0x4117B363, on_v6, off_v4, clean_v6, 0xC1E, icache_only},
    {"row18", cortex_a15, on_v7, off_v7, clean_v7, 0xC0E, "?SCTLR " + barriers_v7},
    {"row19", 0x4401A120},
};

TEST_EACH(ProcessorTable, OperatesInOrder, rows)
{
    const row& row = GetParam();
    processor cpu(sample_image(), load_address, row.midr);
    std::set<uint32_t> written;
    cpu.on_data_access = [&](uint32_t address, bool is_write) {
        if (is_write)
            written.insert(address);
    };

    cpu.cp15["SCTLR"] = 0x2;
    cpu.cp15["c2,c0,2"] = UINT32_MAX;
    EXPECT_EQ(operate(cpu, "enable_caches", destination), row.enable);

    cpu.cp15["SCTLR"] = UINT32_MAX;
    cpu.answers["c7,c14,3"] = {0, 0}; // still dirty
    const std::vector<uint32_t> range = {destination, destination + 1};
    EXPECT_EQ(operate(cpu, "clean_dcache_range", destination | 1, range), row.clean_while_off);
    EXPECT_EQ(operate(cpu, "clean_dcache_range", destination, range), row.clean);
    EXPECT_EQ(operate(cpu, "disable_caches", destination), row.disable);

    EXPECT_EQ(word_at(cpu.memory(), page_table + 0x800 * 4) & 0xFFFFF, row.cacheable);
    EXPECT_EQ(written.size(), row.cacheable != 0 ? 4096 : 0);
}

TEST(Armv7, WithoutAVmsaTurnsOnlyTheCachesOnAndOff)
{
    processor cpu(sample_image(), load_address);
    cpu.cp15["ID_MMFR0"] = 0x30;
    cpu.cp15["SCTLR"] = 0x10000022;
    EXPECT_EQ(operate(cpu, "enable_caches", destination),
              "?SCTLR ?ID_MMFR0 c7,c10,4 ?SCTLR c7,c5,4 SCTLR=0x40503c ?SCTLR c7,c5,4");
    EXPECT_EQ(word_at(cpu.memory(), page_table), 0);
    EXPECT_EQ(operate(cpu, "disable_caches", destination),
              "?SCTLR SCTLR=0x405038 ?ID_MMFR0 c7,c5,6 c7,c10,4 c7,c5,4");
}

TEST(Armv7, CleansTheWholeCacheWhereItCan)
{
    processor cpu(sample_image(), load_address);
    cpu.cp15["ID_MMFR1"] = 0x10000;
    EXPECT_EQ(operate(cpu, "clean_dcache_range", destination, {0x1000, 0x9000}),
              "?SCTLR SCTLR=0x20 isb ?ID_MMFR1 c7,c14,0 " + barriers_v7);
}

TEST(Armv7, CleansEveryLineThatHoldsAByteOfTheRange)
{
    const struct {
        uint32_t start, end, line_size, lines;
    } cases[] = {
        {0x80008000, 0x80008000, 64, 0}, {0x80008010, 0x80008050, 64, 2},
        {0x80008010, 0x80008040, 32, 2}, {0x7FFFF000, 0x80001000, 64, 128},
        {0xFFFFFF80, 0xFFFFFFFF, 64, 2},
    };
    processor cpu(sample_image(), load_address);
    cpu.cp15["SCTLR"] = 0x20;
    for (const auto& [start, end, line_size, lines] : cases) {
        cpu.cp15["CTR"] = line_size == 64 ? 0x8444C004 : 0x8443C004;
        std::string expected = "?SCTLR ?ID_MMFR1 ?CTR ";
        for (uint32_t line = 0; line < lines; ++line)
            expected += "c7,c14,1=" + hex((start / line_size + line) * line_size) + " ";
        EXPECT_EQ(operate(cpu, "clean_dcache_range", destination, {start, end}),
                  expected + barriers_v7);
    }
}

TEST(Armv4, CleansByReadingTwiceTheCachesSize)
{
    constexpr uint32_t midr = 0x6901B119;
    const struct {
        uint32_t ctr, length, stride;
    } cases[] = {
        {midr, 0x10000, 32},
        {4 << 18 | 1 << 14 | 2 << 12, 0x6000, 32},
        {7 << 18 | 3 << 12, 0x20000, 64},
    };
    for (const auto& [ctr, length, stride] : cases) {
        processor cpu(sample_image(), load_address, midr);
        cpu.cp15["CTR"] = ctr;
        std::vector<uint32_t> reads, expected;
        cpu.before_instruction_at[cpu.address_of("clean_dcache_armv4")] = [&] { reads.clear(); };
        cpu.on_data_access = [&](uint32_t address, bool) { reads.push_back(address); };

        operate(cpu, "clean_dcache_range", destination, {1, 1});
        for (uint32_t offset = 0; offset < length; offset += stride)
            expected.push_back((cpu.address_of("clean_dcache_armv4") & ~0x3F) + offset);
        EXPECT_EQ(reads, expected);
    }
}

TEST(PageTable, CachesTheWindowAndTheRunningCode)
{
    const struct {
        uint32_t load_address, destination, table;
        uint32_t window_first, window_last, code; // sections
    } cases[] = {
        {0xA0000000, 0x80008000, 0x80004000, 0x800, 0x8FF, 0xA00},
        {0xA0000000, 0x8004B000, 0x80044000, 0x801, 0x900, 0xA00},
        {0xA0000000, 0xF8008000, 0xF8004000, 0xF80, 0xFFF, 0xA00}, // cut at 4 GiB
        {0xA00FEE00, 0x00008000, 0x00004000, 0x000, 0x0FF, 0xA00}, // starts at a section's end
        {0xFFF00000, 0x80008000, 0x80004000, 0x800, 0x8FF, 0xFFF}, // no section follows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.load_address) + " " + hex(c.destination));
        processor cpu(sample_image(), c.load_address);
        operate(cpu, "enable_caches", c.destination);

        for (uint32_t n = 0; n < 4096; ++n) {
            const bool cacheable =
                (c.window_first <= n && n <= c.window_last) || n == c.code || n == c.code + 1;
            ASSERT_EQ(word_at(cpu.memory(), c.table + 4 * n), n << 20 | (cacheable ? 0xC0E : 0xC12))
                << "section " << hex(n);
        }
        EXPECT_EQ(word_at(cpu.memory(), c.table + 0x4000), 0);
    }
}

} // namespace
