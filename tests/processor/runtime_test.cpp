// The routines that the host has its own of, so that only the real machine code can be tested.

#include "tests/processor/processor.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Both buffers lie far below the image at 0x40000000, so the routines cannot overwrite their own
// code.
constexpr uint32_t left = 0x10000;
constexpr uint32_t right = 0x20000;

struct Runtime : testing::Test {
    // Nothing in the image divides, so the routine has to be asked for.
    processor cpu{pack(test_kernel(4), 0, {"-Wl,--require-defined=__aeabi_uidiv"}), 0x40000000};

    uint32_t result_of(const std::string& routine, const std::vector<uint32_t>& values)
    {
        // The routine is called directly, without the startup code that would set sp, and an
        // earlier call may have left another value there.
        cpu.set_reg(sp, cpu.address_of("stack_top"));
        EXPECT_EQ(cpu.call(routine, values), stop::returned) << routine;
        return cpu.reg(0);
    }

    std::string halt_message_of(const std::string& routine, const std::vector<uint32_t>& values)
    {
        std::string message;
        // The message is in r0 on entry to halt_with_message. The run then goes on until the code
        // branches to itself, which is why the call must end in looping.
        cpu.before_instruction_at[cpu.address_of("halt_with_message")] = [&] {
            message = cpu.text_at(cpu.reg(0));
        };
        cpu.set_reg(sp, cpu.address_of("stack_top"));
        EXPECT_EQ(cpu.call(routine, values), stop::looping);
        return message;
    }
};

// C fixes only the sign of a comparison's result, so guest and host are compared by that. A result
// of 0xFFFFFFFF in r0 becomes -1 here.
int sign(int32_t value)
{
    return (value > 0) - (value < 0);
}

TEST_F(Runtime, MovesAndFillsAtEveryAlignmentAndOverlap)
{
    // Offsets 0 to 8 give each pairing of alignments within a word, with overlap in both
    // directions. The furthest write ends at 8 + 13 = 21, so the rest of the 32 bytes shows writes
    // past the end.
    for (uint32_t to = 0; to < 9; ++to) {
        for (uint32_t from = 0; from < 9; ++from) {
            for (const uint32_t size : {0, 1, 4, 7, 13}) {
                bytes expected = noise(32);
                cpu.write(left, expected);
                memmove(&expected[to], &expected[from], size);
                EXPECT_EQ(result_of("memmove", {left + to, left + from, size}), left + to);
                ASSERT_EQ(cpu.read(left, 32), expected) << to << " " << from << " " << size;

                memset(&expected[to], 0x80, size);
                // Only the low byte of the value counts, so 0x180 must fill with 0x80.
                EXPECT_EQ(result_of("memset", {left + to, 0x180, size}), left + to);
                ASSERT_EQ(cpu.read(left, 32), expected);
            }
        }
    }
}

TEST_F(Runtime, ComparesAndSearchesAsTheHostsLibraryDoes)
{
    // The last text has a byte above 0x7F, which must compare as unsigned and so come after the
    // letters. The arrays are padded with zeros, so reading 8 bytes stays inside them.
    const char texts[][8] = {"", "a", "ab", "abc", "aab", "b", "a\xE9"};
    for (const char* a : texts) {
        cpu.write(left, bytes_at(a, 8));
        // Turns a host pointer into the guest's address for the same byte: a match at a + 2
        // becomes 0x10002, and null becomes 0.
        const auto in_guest = [&](const void* found) -> uint32_t {
            return found != nullptr ? left + (static_cast<const char*>(found) - a) : 0;
        };
        EXPECT_EQ(result_of("strlen", {left}), strlen(a));
        // The limit of 2 matters for "aab", whose b is the third byte and must not be found.
        EXPECT_EQ(result_of("memchr", {left, 'b', 2}), in_guest(memchr(a, 'b', 2)));
        EXPECT_EQ(result_of("strrchr", {left, 'a'}), in_guest(strrchr(a, 'a')));

        for (const char* b : texts) {
            SCOPED_TRACE(std::string(a) + " and " + b);
            cpu.write(right, bytes_at(b, 8));
            EXPECT_EQ(sign(result_of("strcmp", {left, right})), sign(strcmp(a, b)));
            EXPECT_EQ(sign(result_of("strncmp", {left, right, 2})), sign(strncmp(a, b, 2)));
            EXPECT_EQ(result_of("strstr", {left, right}), in_guest(strstr(a, b)));
            EXPECT_EQ(sign(result_of("memcmp", {left, right, 2})), sign(memcmp(a, b, 2)));
        }
    }
}

TEST_F(Runtime, HaltsOnADivisionByZeroOrAnOverflow)
{
    EXPECT_EQ(halt_message_of("__aeabi_uidiv", {1, 0}), "Attempting division by 0!");
    EXPECT_EQ(halt_message_of("report_bounds_overflow", {}), "detected buffer overflow");
}

} // namespace
