// The memory map, pages, and the kernel's place.

#include "efi_stub/base/console.h"
#include "efi_stub/base/firmware.h"
#include "efi_stub/base/memory_map.h"
#include "efi_stub/base/pages.h"
#include "efi_stub/steps/placement.h"
#include "tests/host/fake_firmware.h"

using testing::ElementsAre;
using testing::Pair;

namespace {

constexpr uint32_t ram = fake_firmware::ram;
// An address no allocation can return, as it is not page-aligned, so a write to the output shows.
constexpr uint32_t untouched = 0x12345;

using Memory = with_firmware;

// The record must be in the table list before the final read, because a change made after it could
// make the map key stale.
TEST_F(Memory, MapIsInstalledBeforeItIsReadAndHasRoomToGrow)
{
    memory_map_record* map = nullptr;
    ASSERT_EQ(fetch_memory_map(map, true), EFI_SUCCESS);
    // The first GetMemoryMap only asks for the size. The buffer then has room for 34 descriptors
    // of 48 bytes, the 2 that exist and 32 spare, after a header of 24: 34 * 48 + 24 = 1656.
    EXPECT_EQ(firmware.take_calls(), "GetMemoryMap; AllocatePool 1656; InstallTable; GetMemoryMap");
    EXPECT_EQ(firmware.table(QUARN_EFI_EXIT_MEMORY_MAP_GUID), map);
    EXPECT_EQ(bytes_at(map, 20), words({2 * 48, 48, 1, firmware.map_key, 34 * 48}));
    // Descriptors start at offset 24, after five words and padding to eight bytes; the start
    // address lies 8 bytes into the first one.
    EXPECT_EQ(word_at(bytes_at(map, 40), 24 + 8), ram);

    firmware.ranges.clear(); // so that the probe succeeds, which no probe may
    EXPECT_EQ(fetch_memory_map(map, false), EFI_LOAD_ERROR);
}

TEST_F(Memory, TheFirstTableOfAGuidIsFound)
{
    EXPECT_EQ(find_configuration_table(EFI_DTB_TABLE_GUID), nullptr);
    EFI_CONFIGURATION_TABLE entries[] = {{EFI_DTB_TABLE_GUID, pointer_at(1)},
                                         {EFI_DTB_TABLE_GUID, pointer_at(2)},
                                         {EFI_DTB_TABLE_GUID, pointer_at(3)}};
    // Differs from the wanted GUID in the last byte alone, so a comparison that stops early would
    // return 1.
    entries[0].VendorGuid.Data4[7] ^= 1;
    firmware.system_table.ConfigurationTable = entries;
    firmware.system_table.NumberOfTableEntries = 3;
    EXPECT_EQ(find_configuration_table(EFI_DTB_TABLE_GUID), pointer_at(2));
}

TEST_F(Memory, PagesAreAskedForBelowTheLastWholeOne)
{
    // The limit is the last address that may be used, and it is lowered to the end of a whole
    // page: 0x12345678 becomes 0x12344fff. Below 0xFFE there is no whole page, and 0xFFFFF001
    // bytes cannot be rounded up to pages in 32 bits, so both are refused without a call.
    const std::tuple<uint32_t, uint32_t, std::string> cases[] = {
        {1, 0xFFFFFFFF, "AllocatePages 1 below 0xffffffff"},
        {4096, 0xFFF, "AllocatePages 1 below 0xfff"},
        {4097, 0x12345678, "AllocatePages 2 below 0x12344fff"},
        {1, 0xFFE, ""},
        {0xFFFFF001, 0xFFFFFFFF, ""},
    };
    // With no memory left, a request that gets as far as the firmware fails there, which sets it
    // apart from one refused beforehand.
    firmware.ranges.clear();
    for (const auto& [size, highest, call] : cases) {
        uint32_t address = untouched;
        EXPECT_EQ(allocate_pages_below(size, address, highest),
                  call.empty() ? EFI_INVALID_PARAMETER : EFI_OUT_OF_RESOURCES);
        EXPECT_EQ(firmware.take_calls(), call);
        EXPECT_EQ(address, untouched);
    }

    // A size of zero gives nothing back and makes no call.
    release_pages(0, ram);
    EXPECT_EQ(release_pages(0xFFFFF001, ram), EFI_INVALID_PARAMETER);
    EXPECT_EQ(firmware.take_calls(), "");
}

TEST(LowestFit, TakesTheFirstRangeOfTheMapThatFits)
{
    const auto spare = memory_range(0x70000000, 0x100000);
    const struct {
        EFI_MEMORY_DESCRIPTOR first;
        uint32_t alignment, lowest, address;
    } cases[] = {
        {memory_range(0, 0x2000), 0, 0, 0},
        {memory_range(0x90001000, 0x2000), 3, 0, 0x90001000},
        {memory_range(0x1000, 0x1000), 0, 0, 0x70000000},
        {memory_range(0x1000, 0x201000), 0x200000, 0, 0x200000},
        {memory_range(0x1000, 0x200000), 0x200000, 0, 0x70000000},
        {memory_range(0x1000, 0x5000), 0, 0x3001, 0x4000},
        {memory_range(0x1000, 0x5000), 0, 0x4001, 0x70000000},
        {memory_range(0x1000, 0x5000, 0x100000), 0, 0, 0x70000000}, // may be unplugged
        {runtime_range(0x1000, 0x5000), 0, 0, 0x70000000},
        {memory_range(0xFFFFE000, 0x5000), 0, 0, 0xFFFFE000},
        {memory_range(0xFFFFF000, 0x5000), 0, 0, 0x70000000},
        {memory_range(0x170000000, 0x5000), 0, 0, 0x70000000},
    };
    for (const auto& c : cases) {
        fake_firmware firmware;
        firmware.ranges = {c.first, spare};
        uint32_t address = untouched;
        EXPECT_EQ(allocate_lowest_fit(0x1001, c.alignment, address, c.lowest), EFI_SUCCESS);
        EXPECT_EQ(address, c.address) << hex(c.first.PhysicalStart);
        EXPECT_THAT(firmware.pages, ElementsAre(Pair(c.address, 0x2000)));
        // Ranges that do not fit are passed over by arithmetic, so the firmware is asked just
        // once, and the copy of the map is freed again.
        EXPECT_EQ(firmware.count("AllocatePages"), 1u);
        EXPECT_TRUE(firmware.pool.empty());
    }
}

TEST_F(Memory, LowestFitGoesOnAfterARefusal)
{
    firmware.ranges = {memory_range(0x1000, 0x1000), memory_range(0x5000, 0x1000)};
    uint32_t address = untouched;
    // 0x3000 is no power of two and cannot serve as an alignment.
    EXPECT_EQ(allocate_lowest_fit(1, 0x3000, address, 0), EFI_INVALID_PARAMETER);
    EXPECT_EQ(allocate_lowest_fit(0xFFFFF001, 0, address, 0), EFI_INVALID_PARAMETER);

    // The planned failure hits one call, so the refusal at 0x1000 leads on to 0x5000. The second
    // time 0x5000 is taken, and the refusal leaves nothing to try; the address from before stays.
    firmware.fail("AllocatePages", EFI_DEVICE_ERROR);
    EXPECT_EQ(allocate_lowest_fit(1, 0, address, 0), EFI_SUCCESS);
    firmware.fail("AllocatePages", EFI_DEVICE_ERROR);
    EXPECT_EQ(allocate_lowest_fit(1, 0, address, 0), EFI_NOT_FOUND);
    EXPECT_EQ(address, 0x5000u);
}

TEST_F(Memory, ImageMovesToThePreferredAddressOrElseToTheLowestFit)
{
    const bytes content = noise(100);
    uint32_t image = address_of(content.data());
    // The preferred address is ram + 0x100000; the fallback must be aligned to 0x10000 and lie at
    // ram + 1 or above, which makes ram + 0x10000 its first choice.
    const auto move = [&](uint32_t size, uint32_t allocation) {
        return move_image_to_pages(&image, size, allocation, ram + 0x100000, 0x10000, ram + 1);
    };
    EXPECT_EQ(move(0, 100), EFI_INVALID_PARAMETER);
    EXPECT_EQ(move(100, 99), EFI_INVALID_PARAMETER);
    EXPECT_EQ(move(100, 0xFFFFF001), EFI_INVALID_PARAMETER);
    EXPECT_EQ(move_image_to_pages(nullptr, 1, 1, 0, 0, 0), EFI_INVALID_PARAMETER);

    EXPECT_EQ(move(100, 100), EFI_SUCCESS);
    // The preferred page is still held by the first move, so this one falls back. The source is
    // now the first copy, whose pages stay allocated.
    EXPECT_EQ(move(100, 0x1001), EFI_SUCCESS);
    EXPECT_THAT(firmware.pages,
                ElementsAre(Pair(ram + 0x10000, 0x2000), Pair(ram + 0x100000, 0x1000)));
    EXPECT_EQ(move(100, fake_firmware::ram_size), EFI_NOT_FOUND);
    EXPECT_EQ(firmware.take_console(), error("Failed to allocate usable memory for kernel."));
    // The failed move has left the image where the second one put it, with its content carried
    // through both copies.
    EXPECT_EQ(image, ram + 0x10000);
    EXPECT_EQ(bytes_at(pointer_at(image), 100), content);
}

TEST(Placement, KeepsOnlyTheReserveOfItsBlock)
{
    // The base is a multiple of 2 MiB, and because its first 0x3000 bytes are not needed, memory
    // may start that much after it: 0x80003000 still gives 0x80000000, while 0x80004000 moves up
    // to 0x80200000. The last range ends exactly at 4 GiB.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x80000000, 0x80000000}, {0x80003000, 0x80000000}, {0x80004000, 0x80200000},
        {0x801FF000, 0x80200000}, {0x00000000, 0x00000000}, {0xFDE00000, 0xFDE00000},
    };
    for (const auto& [start, base] : cases) {
        fake_firmware firmware;
        firmware.ranges = {memory_range(start, 0x2200000)};
        // Raises the limit so that the informational and debug messages reach the console.
        message_level_limit = 10;
        // Starts from 1 so that the zero expected for image_size proves that it was written.
        uint32_t image_addr = 1, image_size = 1, reserve_addr = 1, reserve_size = 1;
        ASSERT_EQ(place_decompressor_image(image_addr, image_size, reserve_addr, reserve_size,
                                           firmware.image, nullptr),
                  EFI_SUCCESS);

        EXPECT_THAT((std::array{image_addr, image_size, reserve_addr, reserve_size}),
                    ElementsAre(base + 0x8000, 0, base + 0x3000, 0x2000000));
        // What was taken beyond the 32 MiB reserve must have been given back by now.
        EXPECT_THAT(firmware.pages, ElementsAre(Pair(reserve_addr, reserve_size)));
        const std::string moved =
            info("Free memory starts at " + hex(start) + ", setting kernel_base to " + hex(base));
        EXPECT_EQ(firmware.take_console(),
                  (base > start ? moved : "") + info("DEBUG: image addr == " + hex(image_addr) +
                                                     ", reserve_addr == " + hex(reserve_addr)));
    }
}

} // namespace
