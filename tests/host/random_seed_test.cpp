/*
 * Tests the seed record that is built from the random number protocol, a stored variable and a
 * record installed earlier, in that order. The record is a size word followed by the seed. Most
 * tests use up the earlier record or wipe buffers, so they compare what was installed, what was
 * freed and what is left of the variables.
 */
#include "efi_stub/steps/random_seed.h"
#include "kernel/tables.h"
#include "tests/host/fake_devices.h"

using testing::Each;
using testing::HasSubstr;

namespace {

const bytes from_rng(32, fake_rng::byte);
const bytes from_variable(16, 0xB2);
const std::string no_seed = warning("Failed to obtain seed from EFI_RNG_PROTOCOL or EFI variable");
const std::string retaining = "EFI stub: WARNING: Retaining bootloader-supplied seed only";

bytes record_of(const bytes& seed)
{
    return words({seed.size()}) + seed;
}

struct RandomSeed : with_firmware {
    void set_variable()
    {
        firmware.variables[u"RandomSeed"] = {QUARN_EFI_SEED_RECORD_GUID, from_variable};
    }

    void* install_earlier(const bytes& seed)
    {
        void* const record = firmware.allocate(record_of(seed));
        firmware.install(QUARN_EFI_SEED_RECORD_GUID, record);
        return record;
    }

    bytes installed() const { return firmware.table_bytes(QUARN_EFI_SEED_RECORD_GUID); }
};

TEST_F(RandomSeed, JoinsItsThreeSourcesAndLeavesNoCopy)
{
    const fake_rng rng;
    set_variable();
    // 512 bytes is the largest earlier seed that is still merged.
    install_earlier(noise(512));
    // EFI_UNSUPPORTED for the raw algorithm makes the stub ask again with the default one.
    firmware.fail("GetRNG", EFI_UNSUPPORTED);

    EXPECT_EQ(install_seed_table(), EFI_SUCCESS);
    EXPECT_THAT(firmware.take_calls(), HasSubstr("GetRNG raw; GetRNG default"));
    EXPECT_EQ(installed(), record_of(from_rng + from_variable + noise(512)));
    EXPECT_TRUE(firmware.variables.empty());
    // The old record was wiped before it was freed; its size word remains, and the 512 bytes after
    // it are zero.
    EXPECT_EQ(firmware.freed, record_of(bytes(512)));
}

TEST_F(RandomSeed, LeavesAloneAnEarlierRecordThatItDoesNotMerge)
{
    install_earlier(noise(10));
    EXPECT_EQ(install_seed_table(), EFI_NOT_FOUND); // with no source of its own
    EXPECT_EQ(installed(), record_of(noise(10)));

    const fake_rng rng;
    // A seed of no bytes or of more than 512 is not merged, and its record must keep its content,
    // as it is neither wiped nor freed.
    for (const size_t size : {0, 513}) {
        const void* const earlier = install_earlier(noise(size));
        EXPECT_EQ(install_seed_table(), EFI_SUCCESS);
        EXPECT_EQ(installed(), record_of(from_rng));
        EXPECT_EQ(bytes_at(earlier, 4 + size), record_of(noise(size)));
    }
    EXPECT_EQ(firmware.take_console(), "");
}

TEST_F(RandomSeed, GoesOnWithoutASourceThatFails)
{
    const fake_rng rng;
    set_variable();
    firmware.fail("SetVariable", EFI_DEVICE_ERROR);
    EXPECT_EQ(install_seed_table(), EFI_SUCCESS);
    // A variable that cannot be deleted might serve twice, so its seed is wiped and not counted:
    // the size says 32, and the 16 bytes of room after it are zero.
    EXPECT_EQ(installed(), record_of(from_rng) + bytes(16));

    firmware.install(QUARN_EFI_SEED_RECORD_GUID, nullptr);
    firmware.fail("GetRNG", EFI_DEVICE_ERROR); // which is not tried again
    EXPECT_EQ(install_seed_table(), EFI_SUCCESS);
    // Room was made for both sources, 52 bytes in all, but only the variable gave something, so
    // its 16 bytes move to the front and the size says 16.
    EXPECT_EQ(installed().size(), 4u + 32 + 16);
    EXPECT_EQ(bytes_at(installed().data(), 20), record_of(from_variable));
}

TEST_F(RandomSeed, KeepsTheEarlierRecordAfterAFailure)
{
    const fake_rng rng;
    install_earlier(noise(100));
    // Without the variable, a failed generator leaves no new seed, and the earlier one alone is
    // not enough to build a record from.
    const std::pair<const char*, std::string> cases[] = {
        {"AllocatePool", warning("Failed to allocate memory for RNG seed.")},
        {"GetRNG", no_seed},
        {"InstallTable", no_seed},
    };
    for (const auto& [call, message] : cases) {
        firmware.fail(call, EFI_DEVICE_ERROR);
        EXPECT_EQ(install_seed_table(), EFI_DEVICE_ERROR);
        EXPECT_EQ(firmware.take_console(), message + retaining);
        EXPECT_EQ(installed(), record_of(noise(100)));
    }
    // The failed allocation frees nothing; the other two each give back a record with room for 32
    // new and 100 earlier bytes, wiped in full with its size word.
    EXPECT_EQ(firmware.freed.size(), 2u * (4 + 32 + 100));
    EXPECT_THAT(firmware.freed, Each(0));
}

// Gives a size to the probe, and no byte to the read.
template <UINTN claimed>
EFI_STATUS hollow_variable(const CHAR16*, const EFI_GUID*, uint32_t*, UINTN* size, void* data)
{
    *size = data == nullptr ? claimed : 0;
    // A null buffer marks the probe, which answers as GetVariable does when the buffer is too
    // small.
    return data == nullptr ? EFI_BUFFER_TOO_SMALL : EFI_SUCCESS;
}

TEST_F(RandomSeed, FailsOnAVariableThatIsEmptyOrHuge)
{
    set_variable();
    firmware.system_table.RuntimeServices->GetVariable = hollow_variable<16>;
    EXPECT_EQ(install_seed_table(), EFI_NOT_FOUND);
    EXPECT_EQ(firmware.take_console(), no_seed);

    // Adding the 4-byte size word to this claim would wrap to 2 in 32 bits, so the sum must not
    // reach the allocator.
    firmware.system_table.RuntimeServices->GetVariable = hollow_variable<0xFFFFFFFE>;
    EXPECT_EQ(install_seed_table(), EFI_OUT_OF_RESOURCES);
    EXPECT_TRUE(firmware.holds_nothing());
}

TEST_F(RandomSeed, FillsABufferWithTheDefaultAlgorithm)
{
    bytes buffer(5);
    EXPECT_EQ(fill_from_rng(5, buffer.data()), EFI_NOT_FOUND);
    const fake_rng rng;
    EXPECT_EQ(fill_from_rng(5, buffer.data()), EFI_SUCCESS);
    // Unlike the seed table, this does not try the raw algorithm first.
    EXPECT_EQ(firmware.calls.back(), "GetRNG default");
    EXPECT_THAT(buffer, Each(fake_rng::byte));
}

} // namespace
