// Whole boots, from firmware_entry to the hand-off.

#include "efi_stub/base/memory_map.h"
#include "efi_stub/steps/device_tree.h"
#include "tests/host/fake_devices.h"
#include "tests/support/device_tree.h"
#include "tests/support/process.h"

#include <libfdt.h>

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::EndsWith;
using testing::HasSubstr;

namespace {

const std::string banner = info("Booting Quarn Kernel...");
const std::string entering = info("Entering in SVC mode with MMU enabled");
const std::string exiting = info("Exiting boot services...");
const std::string gave_up = error("Failed to update FDT and exit boot services");

struct Boot : with_firmware {
    bytes firmware_tree;

    void offer_tree(const bytes& tree)
    {
        firmware_tree = tree;
        firmware.install(EFI_DTB_TABLE_GUID, firmware_tree.data());
    }

    memory_map_record& final_map() const
    {
        return *static_cast<memory_map_record*>(firmware.table(QUARN_EFI_EXIT_MEMORY_MAP_GUID));
    }

    std::vector<uint64_t> virtual_addresses() const
    {
        std::vector<uint64_t> addresses;
        for (const EFI_MEMORY_DESCRIPTOR& region : descriptors_of(final_map()))
            if (region.Attribute != 0 || region.VirtualStart != 0)
                addresses.push_back(region.VirtualStart);
        return addresses;
    }

    // Expects the tree that the kernel gets to be this one, with the stub's numbers in /chosen.
    void expect_tree(const std::string& root, const std::string& chosen = "") const
    {
        const auto source_of = [](const bytes& tree) {
            const scratch_folder folder;
            return run({"dtc", "--quiet", "--sort", "-Idtb", "-Odts", folder.write("tree", tree)});
        };
        const auto [destination, tree, size] = firmware.handed_over.value();
        EXPECT_EQ(size, fdt_off_dt_strings(tree) + fdt_size_dt_strings(tree)) << "not packed";
        EXPECT_EQ(source_of(bytes_at(tree, size)),
                  source_of(compile_tree(
                      root + "chosen {" + chosen + "quarn,uefi-system-table = <0 " +
                      hex(address_of(&firmware.system_table)) + ">; quarn,uefi-mmap-start = <0 " +
                      hex(address_of(&final_map()) + 24) + ">; quarn,uefi-mmap-size = <" +
                      hex(final_map().descriptor_bytes) +
                      ">; quarn,uefi-mmap-desc-size = <48>; quarn,uefi-mmap-desc-ver = <1>; };")));
    }
};

TEST_F(Boot, NeedsNothingButMemory)
{
    ASSERT_EQ(firmware.boot(), EFI_SUCCESS);
    EXPECT_EQ(firmware.take_console(), banner + entering + info("Generating empty DTB") + exiting);
    EXPECT_EQ(firmware.handed_over->destination, 0x80008000);
    expect_tree("#address-cells = <2>; #size-cells = <2>;");
    EXPECT_EQ(firmware.table_bytes(QUARN_EFI_RESERVATION_LIST_GUID), bytes(16));
    EXPECT_EQ(firmware.tables.size(), 3u);
}

TEST_F(Boot, RefusesASystemTableWithAnotherSignature)
{
    firmware.system_table.Hdr.Signature ^= 1ULL << 40;
    EXPECT_EQ(firmware.boot(), EFI_INVALID_PARAMETER);
    EXPECT_TRUE(firmware.calls.empty());
}

TEST_F(Boot, AddsToTheFirmwaresTreeAndDropsItsReservations)
{
    const bytes tree =
        compile_tree("a = <1>; chosen { b; bootargs = \"old\"; quarn,uefi-mmap-size = <1 2 3>; };",
                     "/memreserve/ 0x1000 0x1000; /memreserve/ 0x5000 0x1000;");
    offer_tree(tree);
    firmware.set_options(u"quiet é \"a b\"");
    ASSERT_EQ(firmware.boot(), EFI_SUCCESS);

    expect_tree("a = <1>;", R"(b; bootargs = "quiet é \"a b\"";)");
    EXPECT_EQ(firmware.take_console(), "");
    EXPECT_EQ(firmware_tree, tree);
}

TEST_F(Boot, KeepsTheTreesBootargsWithoutACommandLine)
{
    offer_tree(compile_tree("chosen { bootargs = \"old\"; };"));
    ASSERT_EQ(firmware.boot(), EFI_SUCCESS);
    expect_tree("", "bootargs = \"old\";");
    EXPECT_THAT(firmware.take_console(),
                EndsWith(info("Using DTB from configuration table") + exiting));
}

TEST_F(Boot, TakesATreeWhoseBlocksAreOnlyWordAligned)
{
    offer_tree(with_gap_before(tree_field::reservations, 4,
                               compile_tree("a;", "/memreserve/ 0x1000 0x1000;")));
    ASSERT_EQ(firmware.boot(), EFI_SUCCESS);
    expect_tree("a;");
}

TEST_F(Boot, IgnoresAFirmwareTreeWithABadHeader)
{
    offer_tree(noise(100));
    ASSERT_EQ(firmware.boot(), EFI_SUCCESS);
    EXPECT_THAT(firmware.take_console(),
                HasSubstr(error("Invalid header detected on UEFI supplied FDT, ignoring ...") +
                          info("Generating empty DTB")));
}

TEST_F(Boot, PrefersTheTreeOfAFile)
{
    offer_tree(compile_tree("firmware;"));
    const fake_volume volume({{u"t", compile_tree("file;")}});
    firmware.set_options(u"dtb=t");
    ASSERT_EQ(firmware.boot(), EFI_SUCCESS);
    expect_tree("file;", "bootargs = \"dtb=t\";");
    EXPECT_THAT(firmware.take_console(), EndsWith(info("Using DTB from command line") + exiting));
}

TEST(TreeFile, IsNotOpenedWithSecureBootOnOrUnknown)
{
    for (const bytes& secure_boot : {bytes{1}, bytes{0, 0}}) {
        fake_firmware firmware;
        const fake_volume volume({{u"t", compile_tree("")}});
        firmware.variables[u"SecureBoot"] = {EFI_GLOBAL_VARIABLE, secure_boot};
        firmware.set_options(u"a dtb=t");

        EXPECT_EQ(firmware.boot(), EFI_SUCCESS);
        EXPECT_EQ(firmware.count("OpenVolume"), 0u);
        EXPECT_THAT(firmware.take_console(), HasSubstr(error("Ignoring DTB from command line.") +
                                                       info("Generating empty DTB")));
    }
}

TEST(TreeSource, FailsTheBootWhenItIsBad)
{
    const auto tree_with_filling = [](size_t size) {
        const scratch_folder folder;
        return compile_tree("a = /incbin/(\"" + folder.write("a", bytes(size)) + "\");");
    };
    bytes truncated = compile_tree("a;");
    truncated.pop_back();
    bytes overflowing = compile_tree("");
    fdt_set_totalsize(overflowing.data(), 0x40000040);
    fdt_set_off_dt_strings(overflowing.data(), fdt_off_dt_struct(overflowing.data()));
    fdt_set_size_dt_struct(overflowing.data(), 0x40000000);
    fdt_set_size_dt_strings(overflowing.data(), 0x40000000);

    enum source { file = 1, table = 2, either = file | table };
    const struct {
        source sources;
        bytes tree;
        std::string complaint = {};
    } cases[] = {
        {file, {1}, error("Device Tree header not valid!")},
        {file, truncated, error("Truncated device tree! foo!")},
        {either, tree_with_filling(0x200000)},
        {either, tree_with_filling(0x200000 - 200)}, // leaves no room for all of /chosen
        {either, tree_with_endless_reservations()},
        {either, with_gap_before(tree_field::reservations, 2,
                                 with_gap_before(tree_field::structure, 2, compile_tree("")))},
        {either, with_gap_before(tree_field::structure, 2, compile_tree(""))},
        {table, overflowing},
    };
    for (const auto& c : cases) {
        for (const source from : {file, table}) {
            if ((c.sources & from) == 0)
                continue;
            SCOPED_TRACE(std::to_string(&c - cases) +
                         (from == file ? " as a file" : " as a table"));
            fake_firmware firmware;
            const fake_volume volume({{u"t", c.tree}});
            if (from == file)
                firmware.set_options(u"dtb=t");
            else
                firmware.install(EFI_DTB_TABLE_GUID, const_cast<uint8_t*>(c.tree.data()));

            EXPECT_EQ(firmware.boot(), EFI_LOAD_ERROR);
            EXPECT_THAT(firmware.take_console(),
                        EndsWith(exiting + c.complaint +
                                 error("Unable to construct new device tree.") + gave_up));
            EXPECT_TRUE(firmware.pages.empty());
        }
    }
}

TEST_F(Boot, CannotWriteTheMapIntoATreeWithoutItsPlaceholders)
{
    memory_map_record map{};
    EXPECT_FALSE(write_memory_map_properties(compile_tree("").data(), map));
    EXPECT_FALSE(write_memory_map_properties(
        compile_tree("chosen { quarn,uefi-mmap-start = <0>; };").data(), map));
}

TEST_F(Boot, AssignsVirtualAddressesAfreshWhenTheMapWasStale)
{
    firmware.ranges = {memory_range(fake_firmware::ram, fake_firmware::ram_size),
                       runtime_range(0x1001000, 0x3000),
                       runtime_range(0x2000000, 0x400000),
                       runtime_range(0x3100000, 0x200000),
                       runtime_range(0x4001000, 0x1000),
                       runtime_range(0x400F000, 0x2000), // reaches into a second frame
                       runtime_range(0x5000000, 0x1FF000)};
    firmware.before_exit = [&] {
        firmware.ranges.insert(firmware.ranges.begin(), runtime_range(0x10000, 0x10000));
        ++firmware.map_key;
    };
    ASSERT_EQ(firmware.boot(), EFI_SUCCESS);

    EXPECT_THAT(firmware.take_calls(),
                EndsWith("InstallTable; GetMemoryMap; ExitBootServices; GetMemoryMap; "
                         "ExitBootServices; SetVirtualAddressMap"));
    const uint64_t expected[] = {0x20000000, 0x20011000, 0x20200000, 0x20600000,
                                 0x20801000, 0x2081F000, 0x20830000};
    EXPECT_THAT(virtual_addresses(), ElementsAreArray(expected));
    std::vector<uint64_t> told;
    for (const EFI_MEMORY_DESCRIPTOR& region : firmware.virtual_map.value())
        told.push_back(region.VirtualStart);
    EXPECT_THAT(told, ElementsAreArray(expected));
    expect_tree("#address-cells = <2>; #size-cells = <2>;");
}

TEST_F(Boot, MarksTheRuntimeRegionsWhenTheFirmwareRefusesToMove)
{
    firmware.fail("SetVirtualAddressMap", EFI_UNSUPPORTED);
    ASSERT_EQ(firmware.boot(), EFI_SUCCESS);
    EXPECT_THAT(virtual_addresses(), ElementsAre(UINT64_MAX));
}

TEST_F(Boot, SetsAnEmptyVirtualMapToo)
{
    EFI_RT_PROPERTIES_TABLE properties{1, 8, 0x80};
    firmware.install(EFI_RT_PROPERTIES_TABLE_GUID, &properties);
    firmware.ranges.pop_back();
    ASSERT_EQ(firmware.boot(), EFI_SUCCESS);
    EXPECT_TRUE(firmware.virtual_map.value().empty());
}

TEST_F(Boot, SetsNoVirtualMapOnAFirmwareThatSaysItCannot)
{
    EFI_RT_PROPERTIES_TABLE properties{1, 8, ~0x80u};
    firmware.install(EFI_RT_PROPERTIES_TABLE_GUID, &properties);
    ASSERT_EQ(firmware.boot(), EFI_SUCCESS);
    EXPECT_EQ(firmware.count("SetVirtualAddressMap"), 0u);
    EXPECT_THAT(virtual_addresses(), ElementsAre(0x9000000));
}

TEST_F(Boot, FailsWhenTheRuntimeRegionsOutgrowTheirBuffer)
{
    firmware.before_exit = [&] {
        firmware.ranges.resize(20, runtime_range(0x10000, 0x1000));
        ++firmware.map_key;
    };
    EXPECT_EQ(firmware.boot(), EFI_LOAD_ERROR);
    EXPECT_EQ(firmware.count("ExitBootServices"), 1u);
    EXPECT_THAT(firmware.take_console(), EndsWith(error("Exit boot services failed.") + gave_up));
}

TEST_F(Boot, TriesToExitTwiceAtMost)
{
    firmware.fail("ExitBootServices", EFI_INVALID_PARAMETER);
    firmware.fail("ExitBootServices", EFI_INVALID_PARAMETER, 1);
    EXPECT_EQ(firmware.boot(), EFI_LOAD_ERROR);
    EXPECT_EQ(firmware.count("ExitBootServices"), 2u);
}

TEST(InitrdLimit, Lies512MiBAboveTheKernelOrAtTheEndOfMemory)
{
    for (const auto& [kernel_base, limit] : std::map<uint32_t, uint32_t>{
             {0x70200000, 0x8FFFFFFF}, {0xDFE00000, 0xFFBFFFFF}, {0xE0000000, 0xFFFFFFFF}}) {
        fake_firmware firmware;
        const fake_initrd_provider provider(noise(10));
        firmware.ranges.insert(firmware.ranges.begin(), memory_range(kernel_base, 0x2200000));

        EXPECT_EQ(firmware.boot(), EFI_SUCCESS);
        EXPECT_THAT(firmware.take_calls(), HasSubstr("AllocatePages 1 below " + hex(limit)));
    }
}

TEST(FailedBoot, TakesBackItsOwnInitrdAndNoOther)
{
    for (const char16_t* options : {u"dtb=missing", u"dtb=missing noinitrd"}) {
        fake_firmware firmware;
        initrd_record of_another_program{};
        firmware.install(QUARN_EFI_INITRD_MEDIA_GUID, &of_another_program);
        fake_initrd_provider provider(noise(10));
        provider.announced_size = 0x3000; // so that the record says nothing of the pages
        firmware.set_options(options);

        EXPECT_EQ(firmware.boot(), EFI_LOAD_ERROR);
        EXPECT_EQ(firmware.table(QUARN_EFI_INITRD_MEDIA_GUID), &of_another_program);
        EXPECT_TRUE(firmware.pages.empty());
    }
}

TEST(FailedStep, SaysSoAndEndsTheBootOnlyIfItMust)
{
    constexpr EFI_STATUS failure = EFI_DEVICE_ERROR;
    const std::string no_place = error("Unable to allocate memory for uncompressed kernel.") +
                                 error("Failed to relocate kernel");
    const std::string no_map = error("Unable to retrieve UEFI memory map.") + gave_up;
    const std::string no_exit = error("Exit boot services failed.") + gave_up;
    const std::tuple<const char*, size_t, EFI_STATUS, std::string> cases[] = {
        {"HandleProtocol", 0, failure, error("Failed to get loaded image protocol")},
        {"AllocatePool", 0, EFI_OUT_OF_RESOURCES,
         error("getting command line via LOADED_IMAGE_PROTOCOL")},
        {"AllocatePool", 1, failure, error("Failed to parse options")},
        {"AllocatePool", 2, failure, no_place},
        {"AllocatePages", 0, EFI_NOT_FOUND, no_place},
        {"AllocatePool", 3, failure, error("allocate_pool() failed")},
        {"InstallTable", 0, failure, error("install_configuration_table() failed")},
        {"AllocatePool", 4, EFI_SUCCESS, error("Failed to allocate memreserve entry!")},
        {"InstallTable", 1, EFI_SUCCESS, error("Failed to install memreserve config table!")},
        {"GetMemoryMap", 2, EFI_LOAD_ERROR, no_map},
        {"AllocatePool", 5, failure, no_map},
        {"Open", 0, EFI_LOAD_ERROR,
         error("Failed to open file: t") + error("Failed to load device tree!") + gave_up},
        {"AllocatePages", 2, EFI_LOAD_ERROR,
         error("Unable to allocate memory for new device tree.") + gave_up},
        {"GetMemoryMap", 4, EFI_LOAD_ERROR, no_exit},
        {"ExitBootServices", 0, EFI_LOAD_ERROR, no_exit},
    };
    const bytes tree = compile_tree("");
    for (const auto& [call, passing, status, messages] : cases) {
        fake_firmware firmware;
        const fake_volume volume({{u"t", tree}});
        firmware.set_options(u"quiet dtb=t");
        firmware.fail(call, failure, passing);

        EXPECT_EQ(firmware.boot(), status) << call << " " << passing;
        EXPECT_EQ(firmware.take_console(), messages);
    }
}

} // namespace
