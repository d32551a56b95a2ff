// Both roads from their entry to the kernel: what happens, in which order and in which mode.

#include "tests/processor/processor.h"
#include "tests/support/device_tree.h"
#include "tests/support/named_cases.h"

#include <utility>

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace {

constexpr uint32_t ram_start = 0x80200000;
// 0x80208000, where the tests expect the kernel to be unpacked.
constexpr uint32_t destination = ram_start + 0x8000;
// Not a multiple of four, so the kernel ends at 0x8020B001 and the checks of its end cover an
// incomplete word.
constexpr uint32_t kernel_size = 0x3001;
constexpr uint32_t kernel_end = destination + kernel_size;
constexpr uint32_t machine_type = 0x12345678;
constexpr uint32_t tree_address = 0x60000000;
constexpr uint32_t elsewhere = 0x90000000;

// Packed on first use and then shared by the tests, so it must stay unchanged; each processor
// takes a copy.
const boot_image& image()
{
    static const boot_image packed = pack(test_kernel(kernel_size));
    return packed;
}

using steps = std::vector<std::string>;

std::string clean(uint32_t start, uint32_t end)
{
    return "clean " + hex(start) + "-" + hex(end);
}

// Notes the main steps of the copy of the image that lies at `base`, and of no other.
void watch(processor& cpu, uint32_t base, steps& seen, const std::string& prefix = "")
{
    // Drops the observers of the other copy too, even the one that is calling this function; step
    // runs a copy of it, so that is allowed.
    cpu.before_instruction_at.clear();
    for (const char* step : {"enable_caches", "zero_bss", "unpack_kernel_image", "disable_caches"})
        cpu.before_instruction_at[base + image()[step]] = [=, &seen] {
            seen.push_back(prefix + step);
        };
    cpu.before_instruction_at[base + image()["clean_dcache_range"]] = [=, &cpu, &seen] {
        // The routine is reached in either case. Bit 0 of r4 tells whether the caches are still
        // off, and then the range in r0 and r1 is not noted.
        const bool caches_off = (cpu.reg(4) & 1) != 0;
        seen.push_back(prefix + (caches_off ? "no clean" : clean(cpu.reg(0), cpu.reg(1))));
    };
}

void expect_kernel_entry(processor& cpu, uint32_t r1)
{
    EXPECT_EQ(cpu.reg(pc), destination);
    EXPECT_THAT((std::array{cpu.reg(0), cpu.reg(1), cpu.reg(2)}), ElementsAre(0, r1, tree_address));
    EXPECT_EQ(cpu.read(destination, kernel_size), image().kernel);
    // Bits 0 and 2 are the MMU and the data cache, both of which must be off at the kernel's
    // entry.
    EXPECT_EQ(cpu.cp15["SCTLR"] & 0x5, 0);
}

stop boot(processor& cpu, uint32_t ram = ram_start)
{
    cpu.write(tree_address, tree_with_memory(ram, 0x100000));
    // The value in r0 must not reach the kernel, which expect_kernel_entry wants to see entered
    // with 0 there.
    return cpu.call("boot_image_header", {0xBAD, machine_type, tree_address});
}

TEST(ClassicRoad, MovesAndDefersExactlyWhereItMust)
{
    const uint32_t road_end = image()["fix_got_entries"];
    const uint32_t position = image()["cache_deferral_position"];
    // Behind bss come 0x1000 bytes of stack and 0x10000 of heap; the last 0x4000 are for the page
    // table that ends at the destination. An image loaded this far below the destination just fits
    // without a move.
    const uint32_t overlap_limit = image()["bss_end"] + 0x1000 + 0x10000 + 0x4000;
    const uint32_t deferral_bound = image()["bss_end"] + 0x103FF8;
    // The cases walk the image down from above the kernel and change one answer at a time, mostly
    // with neighbours 4 bytes apart. In the first, fix_got_entries lies at 0x8020B004, clear of
    // the kernel's end at 0x8020B001; in the second it lies at 0x8020B000 and the image has to
    // move.
    const struct {
        uint32_t load_address;
        bool moves, defers;
    } cases[] = {
        {kernel_end + 3 - road_end, false, false},
        {kernel_end - 1 - road_end, true, false}, // the copy lands closest to the running code
        {destination - position, true, false},    // the page table ends at the running code
        {destination - position - 4, true, true},
        {destination - overlap_limit + 4, true, true},
        {destination - overlap_limit, false, true},
        {destination - deferral_bound + 4, false, true},
        {destination - deferral_bound, false, false},
    };
    for (const auto& [load_address, moves, defers] : cases) {
        SCOPED_TRACE("image at " + hex(load_address));
        // 0x8020B001 + 0x900 is 0x8020B901, which rounds down to 0x8020B900.
        const uint32_t target = (kernel_end + 0x900) & ~0xFF;
        // The block of 32 bytes that holds resume_after_move lands on the target, and the rest of
        // the image keeps its distance from it. The shift is a multiple of 32, so alignment within
        // such a block survives the move.
        const uint32_t copy =
            target - ((load_address + image()["resume_after_move"]) & ~0x1F) + load_address;
        // Steps before the jump run in the original and carry no prefix, even in a case that
        // moves.
        const std::string in = moves ? "copy: " : "";

        steps expected, seen;
        // Without deferral the caches come on first, so a moved copy has to be cleaned from them.
        // With deferral there is nothing to clean, and they come on after bss has been cleared.
        if (!defers)
            expected.push_back("enable_caches");
        if (moves)
            expected.push_back(defers ? "no clean" : clean(target, copy + image()["stack_top"]));
        expected.push_back(in + "zero_bss");
        if (defers)
            expected.push_back(in + "enable_caches");
        expected.insert(expected.end(),
                        {in + "unpack_kernel_image", in + clean(destination, kernel_end),
                         in + "disable_caches"});

        processor cpu(image(), load_address);
        watch(cpu, load_address, seen);
        // The copy may overlap the original, so its address is watched only once the move has
        // begun. Its first instruction then replaces the observers with those for the copy.
        cpu.before_instruction_at[cpu.address_of("move_self_above_kernel")] = [&] {
            cpu.before_instruction_at[copy + image()["resume_after_move"]] = [&] {
                watch(cpu, copy, seen, "copy: ");
            };
        };
        ASSERT_EQ(boot(cpu), stop::kernel_entered);
        EXPECT_THAT(seen, ElementsAreArray(expected));
        expect_kernel_entry(cpu, machine_type);
    }
}

TEST(ClassicRoad, DefersTheCachesAlsoWhenTheBoundLiesBeyond4GiB)
{
    // The page table would lie on the image.
    boot_image bulky = pack(test_kernel(4) + noise(0xF0000));
    const uint32_t load_address = 0xFFE00000;
    // Makes sure that the sum really wraps round 32 bits; otherwise the test would prove nothing.
    ASSERT_LT(load_address + bulky["cache_deferral_bound"], load_address);
    processor cpu(bulky, load_address);
    bool deferred = false;
    cpu.before_instruction_at[cpu.address_of("resume_after_move")] = [&] {
        // The destination is 0xFFE00000 + 0x8000, and bit 0 says that the caches are deferred. The
        // run can end here, as the decision has been made.
        deferred = cpu.reg(4) == 0xFFE08001;
        cpu.finish_call();
    };
    boot(cpu, 0xFFE00000);
    EXPECT_TRUE(deferred);
}

TEST(ClassicRoad, MovesAlsoWhenTheOverlapLimitLiesBeyond4GiB)
{
    // The heap ends about 8 KiB below the top of memory, and the kernel reaches into the road.
    const uint32_t load_address = -0x2000 - image()["heap_top"];
    // The size is the distance from the destination, 0xFFE08000, to 0x100 bytes past zero_bss,
    // which is where the kernel then ends. The heap ends near 0xFFFFE000, and another 0x4000 for
    // the page table wraps round to about 0x2000.
    const bytes kernel = test_kernel(load_address + image()["zero_bss"] + 0x100 - 0xFFE08000);
    processor cpu(pack(kernel), load_address);
    ASSERT_EQ(boot(cpu, 0xFFE00000), stop::kernel_entered);
    EXPECT_TRUE(cpu.read(0xFFE08000, kernel.size()) == kernel);
}

TEST(ClassicRoad, AdjustsTheGotAndClearsBssAndChangesNothingElse)
{
    // At address 0 the GOT entries must stay as they are; at the other address each grows by
    // 0x90000000.
    for (const uint32_t load_address : {0u, elsewhere}) {
        // The last word is the filling that the processor puts behind the image. It shows that the
        // clearing stops at bss_end.
        bytes expected =
            image().file + bytes(image()["bss_end"] - image()["bss_start"]) + words({0xA5A5A5A5});
        // With an empty GOT the loop below would check nothing.
        ASSERT_LT(image()["got_start"], image()["got_end"]);
        for (uint32_t at = image()["got_start"]; at < image()["got_end"]; at += 4)
            put_word(expected, at, word_at(expected, at) + load_address);

        processor cpu(image(), load_address);
        bytes found;
        // At this point the GOT and bss are done and the decompressor has not yet written to its
        // data, so the snapshot can be compared byte by byte.
        cpu.before_instruction_at[cpu.address_of("unpack_kernel_image")] = [&] {
            found = cpu.read(load_address, expected.size());
            // The stack grows down from here and the heap starts at the same address, 64 KiB long,
            // so neither runs into the other.
            EXPECT_EQ(cpu.reg(sp), cpu.address_of("bss_end") + 0x1000);
            EXPECT_EQ(cpu.reg(1), cpu.reg(sp));
            EXPECT_EQ(cpu.reg(2), cpu.reg(sp) + 0x10000);
        };
        ASSERT_EQ(boot(cpu), stop::kernel_entered);
        EXPECT_EQ(found, expected);
    }
}

TEST(ClassicRoad, EndsInSvcModeFromAnyModeButHyp)
{
    for (const uint32_t mode : {USR, FIQ, IRQ, SVC, SYS}) {
        SCOPED_TRACE(hex(mode));
        processor cpu(image(), elsewhere);
        cpu.cpsr = mode;
        ASSERT_EQ(boot(cpu), stop::kernel_entered);
        expect_kernel_entry(cpu, machine_type);
        EXPECT_EQ(cpu.cpsr, 0xC0 | SVC);
        // USR mode may not read CP15, so the request for SVC has to come before the first read of
        // MIDR.
        EXPECT_EQ(cpu.trace.front(), mode == USR ? "svc" : "?MIDR");
    }
}

TEST(ClassicRoad, WorksInSvcModeAndReturnsToHypAlsoAfterAMove)
{
    // The second address is 0x80207000, so the image lies across the place of the kernel.
    for (const uint32_t load_address : {elsewhere, destination - 0x1000}) {
        processor cpu(image(), load_address);
        cpu.cpsr = HYP;
        uint32_t working_cpsr = 0;
        cpu.before_instruction_at[cpu.address_of("pick_ram_start")] = [&] {
            working_cpsr = cpu.cpsr;
        };
        ASSERT_EQ(boot(cpu), stop::kernel_entered);
        expect_kernel_entry(cpu, machine_type);
        EXPECT_EQ(working_cpsr, 0x1C0 | SVC);
        EXPECT_EQ(cpu.mode(), HYP);
        // The first hvc reaches HYP to set HVBAR anew, eret goes back to SVC, and the last hvc
        // returns to HYP for the kernel.
        EXPECT_THAT(cpu.take_trace(),
                    EndsWith("hvc HVBAR=" + hex(cpu.cp15["HVBAR"]) + " eret hvc"));
    }
}

TEST(ClassicRoad, HaltsWithAMessageRatherThanEnterADamagedKernel)
{
    const uint32_t start = image()["payload_start"];
    const uint32_t size_word = image()["unpacked_size_word"];
    const std::string corrupt = "XZ-compressed data is corrupt";
    // Each case overwrites bytes of the loaded image at an offset: the start of the payload, a
    // word inside it, its last 40 bytes, or the size behind it, which is made one too small. The
    // last case writes nothing and shows that an undamaged image boots.
    const struct {
        uint32_t offset;
        bytes damage;
        std::string message;
    } cases[] = {
        {start, {0}, "Input is not in the XZ format (wrong magic bytes)"},
        {start + 60, words({0xBAD}), corrupt},
        {size_word - 40, bytes(40), corrupt}, // as if the stream had been cut
        {size_word, words({kernel_size - 1}), corrupt},
        {0, {}, ""},
    };
    for (const auto& [offset, damage, message] : cases) {
        processor cpu(image(), elsewhere);
        cpu.write(elsewhere + offset, damage);
        std::string printed;
        uint32_t caller = 0; // the routine's loop may lead back to its first instruction
        cpu.before_instruction_at[cpu.address_of("print_text")] = [&] {
            // The exchange gives the lr of the previous arrival. If it equals the present one, the
            // routine has only looped, and the text is not added again.
            if (std::exchange(caller, cpu.reg(lr)) != cpu.reg(lr))
                printed += cpu.text_at(cpu.reg(0));
        };
        EXPECT_EQ(boot(cpu), message.empty() ? stop::kernel_entered : stop::looping);
        EXPECT_EQ(printed, "Uncompressing Quarn..." +
                               (message.empty() ? " done, booting the kernel.\n"
                                                : "\n\n" + message + "\n\n -- System halted"));
    }
}

struct firmware_state {
    const char* name;
    uint32_t cpsr;
    bool mmu_on;
    // The value while the GOT is being fixed, in the middle of the road. It differs from the
    // initial one only for HYP without the MMU, where the work is done in SVC.
    uint32_t working_cpsr;
};

const firmware_state firmware_states[] = {
    {"svc_with_mmu", 0x40 | SVC, true, 0x40 | SVC},
    {"svc_without_mmu", SVC, false, SVC},
    {"sys_with_mmu", SYS, true, SYS},
    {"sys_without_mmu", SYS, false, SYS},
    {"hyp_with_mmu", HYP, true, HYP},
    {"hyp_without_mmu", HYP, false, 0x1C0 | SVC},
};

TEST_EACH(HandOffEntry, JoinsTheRoad, firmware_states)
{
    const auto& state = GetParam();
    const bool hyp = state.cpsr == HYP;
    processor cpu(image(), elsewhere);
    cpu.cpsr = state.cpsr;
    // The two values differ in bits 0 and 2, the MMU and the data cache. In HYP mode they belong
    // in HSCTLR.
    const uint32_t control = state.mmu_on ? 0x40001005 : 0x40001000;
    cpu.cp15[hyp ? "HSCTLR" : "SCTLR"] = control;
    steps seen;
    watch(cpu, elsewhere, seen);
    uint32_t working_cpsr = 0;
    cpu.before_instruction_at[cpu.address_of("fix_got_entries")] = [&] { working_cpsr = cpu.cpsr; };

    ASSERT_EQ(cpu.call("efi_handoff_entry", {destination, tree_address, 0x1234}),
              stop::kernel_entered);

    // The startup code is cleaned in every state, the tree only if the MMU was on. Its end follows
    // from the size passed in r2.
    steps expected = {clean(elsewhere + 0x1000, cpu.address_of("startup_end")),
                      state.mmu_on ? clean(tree_address, tree_address + 0x1234) : "no clean",
                      "zero_bss",
                      "unpack_kernel_image",
                      clean(destination, kernel_end),
                      "disable_caches"};
    // Position 3 is right behind zero_bss. With the MMU on already, enable_caches is not reached.
    if (!state.mmu_on)
        expected.insert(expected.begin() + 3, "enable_caches");
    EXPECT_THAT(seen, ElementsAreArray(expected));
    // This entry is given no machine type, so the kernel gets all ones in r1.
    expect_kernel_entry(cpu, 0xFFFFFFFF);
    EXPECT_EQ(working_cpsr, state.working_cpsr);
    EXPECT_EQ(cpu.cpsr, hyp ? 0x1C0 | HYP : state.cpsr);

    const std::string trace = cpu.take_trace();
    // Bit 5 has to be set, with an isb behind it, before the first other access to CP15.
    const std::string allow_barriers = "?HSCTLR HSCTLR=" + hex(control | 0x20) + " isb ";
    EXPECT_THAT(trace, StartsWith((hyp ? allow_barriers : "") + "?MIDR"));
    if (hyp && state.mmu_on) {
        // 0x40001005 with bit 5 set and bit 30 cleared is 0x1025. At the end bits 0 and 2 go as
        // well, which leaves 0x1020.
        EXPECT_THAT(trace, HasSubstr("?HSCTLR HSCTLR=0x1025 HVBAR=" +
                                     hex(cpu.address_of("kernel_entry_hyp_vectors")) + " isb"));
        EXPECT_THAT(trace, EndsWith("hvc ?HSCTLR HSCTLR=0x1020 isb"));
        EXPECT_THAT(trace, Not(HasSubstr("HCR")));
    } else if (hyp) {
        EXPECT_EQ(cpu.cp15["HSCTLR"], 0);
    }
}

} // namespace
