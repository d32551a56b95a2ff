// Boots on a firmware that has everything, with each of its calls failing in turn.

#include "kernel/tables.h"
#include "lib/address.h"
#include "tests/host/fake_devices.h"
#include "tests/support/device_tree.h"
#include "tests/support/named_cases.h"

#include <set>

namespace {

// has_provider also tells whether a boot leaves a virtual map, because the variant without a
// provider asks for efi=novamap. expect_only_what_may_stay relies on that pairing, so a new
// variant must keep it.
struct variant {
    const char* name;
    const char16_t* options;
    bool has_provider;
    EFI_GUID measurement;
};

const variant variants[] = {
    {"served_initrd_and_tpm", u"efi=disable_early_pci_dma,debug video=efifb:list dtb=tree", true,
     EFI_TCG2_PROTOCOL_GUID},
    {"initrd_files_and_confidential_computing",
     u"initrd=small initrd=there efi=novamap video=efifb:auto dtb=tree", false,
     EFI_CC_MEASUREMENT_PROTOCOL_GUID},
};

// The firmware comes first among the members, since the devices plug themselves into the current
// one as they are made. The firmware then holds their addresses, so a machine must not be copied
// or moved.
struct full_machine {
    fake_firmware firmware;
    fake_volume volume;
    fake_path_converter converter;
    std::optional<fake_initrd_provider> provider;
    fake_tpm tpm;
    fake_rng rng;
    fake_display display{{mode_of(640, 480), mode_of(800, 600)}};
    fake_pci_device bridge{1, 0, 0x0604}, card{2, 1, 0x0200};

    full_machine(const variant& variant, const bytes& tree)
        : volume({{u"tree", tree}, {u"small", noise(10)}, {u"large", noise(5000)}}),
          tpm(variant.measurement)
    {
        firmware.set_options(variant.options);
        firmware.key_pressed = true;
        // Makes the key of the first final map stale, so ExitBootServices refuses it once and the
        // stub has to fetch the map again.
        firmware.before_exit = [this] { ++firmware.map_key; };
        firmware.variables[u"SecureBoot"] = {EFI_GLOBAL_VARIABLE, {0}};
        firmware.variables[u"RandomSeed"] = {QUARN_EFI_SEED_RECORD_GUID, bytes(16, fake_rng::byte)};
        firmware.install(
            QUARN_EFI_SEED_RECORD_GUID,
            firmware.allocate(words({16}) + bytes(16, fake_rng::byte), EfiACPIReclaimMemory));
        // The six units include the NUL. Unlike a plain file name, this text yields a path that
        // also names the volume, whose 9-byte node leaves the file node at an odd offset.
        converter.known[u"there"] = volume.path() + file_node({u"large", 6});
        if (variant.has_provider)
            provider.emplace(noise(5000));
        tpm.log = spec_id_event() + agile_event(3);
        tpm.last_entry = spec_id_event().size();
    }
};

// The kernel knows its tables by these texts, and the firmware their memory types by these numbers.
const std::map<std::string, uint32_t> all_tables = {
    {"EF79E4AA-3C3D-4989-B902-07A943E550D2", 2}, // processor mode
    {"E03FC20A-85DC-406E-B90E-4AB502371D95", 9}, // framebuffer
    {"B7799CB0-ECA2-4943-9667-1FAE07B747FA", 9}, // event log
    {"5568E427-68FC-4F3D-AC74-CA555231CC68", 2}, // initrd
    {"1CE1E5BC-7CEB-42F2-81E5-8AADF180F57B", 9}, // seed
    {"888EB0C6-8EDE-4FF5-A8F0-9AEE5CB977C2", 2}, // reservation list
    {"800F683F-D08B-423A-A293-965C3C6FE2B4", 9}, // final memory map
};

// Checks a machine after boot(), whether it booted or gave up. What is left in the pool and the
// pages must be accounted for by the tables, by what the console said or by the boot itself.
void expect_only_what_may_stay(fake_firmware& firmware, const variant& variant, const bytes& tree)
{
    const bool booted = firmware.handed_over.has_value();
    const std::string console = firmware.take_console();
    const auto said = [&](const char* text) { return console.find(text) != std::string::npos; };
    EXPECT_TRUE(booted || said("ERROR: ")) << "the boot failed in silence";
    EXPECT_EQ(firmware.open_objects, 0);

    // Pool: the tables, the command line once it is parsed, and the virtual map of a boot.
    auto pool = firmware.pool;
    for (const auto& [guid, table] : firmware.tables) {
        // at() throws for a block outside the pool and for a table that is not listed, so an
        // unexpected table fails the test.
        EXPECT_EQ(pool.at(table).type, all_tables.at(text_of(guid)));
        pool.erase(table);
    }
    EXPECT_EQ(pool.size(), (said("Booting") ? 1u : 0u) + (booted && variant.has_provider ? 1 : 0));
    EXPECT_EQ(firmware.table(QUARN_EFI_EXIT_MEMORY_MAP_GUID) != nullptr,
              firmware.count("ExitBootServices") > 0);
    EXPECT_TRUE(booted || firmware.table(QUARN_EFI_FRAMEBUFFER_RECORD_GUID) == nullptr);
    EXPECT_TRUE(booted || firmware.table(QUARN_EFI_INITRD_MEDIA_GUID) == nullptr);

    // Pages: a recorded initrd, and for a boot the reserve, the tree and the tree's file.
    std::multiset<uint64_t> expected, found;
    // Sizes are compared without addresses, in multisets, as two runs may be equally large. An
    // initrd of 5000 bytes counts as align_up(5000, 0x1000) = 8192.
    if (const void* initrd = firmware.table(QUARN_EFI_INITRD_MEDIA_GUID))
        expected.insert(align_up(static_cast<const initrd_record*>(initrd)->size, 0x1000));
    if (booted)
        expected.insert({0x2000000, 0x200000});
    if (booted && said("Using DTB from command line"))
        expected.insert(align_up(tree.size(), 0x1000));
    for (const auto& [address, size] : firmware.pages)
        found.insert(size);
    EXPECT_EQ(found, expected);

    // One 0xA1 may turn up in other data, so it takes four in a row to count as seed. freed holds
    // what the blocks contained when FreePool got them, so seeds must be wiped before that.
    EXPECT_TRUE(std::ranges::search_n(firmware.freed, 4, fake_rng::byte).empty())
        << "seed bytes were freed";
}

TEST_EACH(FullBoot, SurvivesTheFailureOfEachCall, variants)
{
    const bytes tree = compile_tree("");
    texts calls;
    {
        full_machine machine(GetParam(), tree);
        ASSERT_EQ(machine.firmware.boot(), EFI_SUCCESS);
        expect_only_what_may_stay(machine.firmware, GetParam(), tree);
        calls = machine.firmware.calls;

        // Each step has installed its table, and in this order.
        std::vector<uint32_t> order;
        // Installing a table again moves it to the end, so the seed record from full_machine shows
        // up in the place of its replacement and not first.
        for (const auto& entry : machine.firmware.tables)
            order.push_back(entry.VendorGuid.Data1);
        EXPECT_THAT(order, testing::ElementsAre(0xEF79E4AA, 0xE03FC20A, 0xB7799CB0, 0x5568E427,
                                                0x1CE1E5BC, 0x888EB0C6, 0x800F683F));
    }

    // A run goes like the undisturbed one up to the failing call, so a position names the same
    // call in both. The result of boot() is not checked, as the stub may start the kernel in spite
    // of a failure.
    for (size_t position = 0; position < calls.size() && !HasFailure(); ++position) {
        for (const EFI_STATUS status : {EFI_DEVICE_ERROR, EFI_OUT_OF_RESOURCES, EFI_NOT_FOUND,
                                        EFI_UNSUPPORTED, EFI_INVALID_PARAMETER}) {
            SCOPED_TRACE("call " + std::to_string(position) + ", " + calls[position] +
                         ", fails with " + hex(status));
            full_machine machine(GetParam(), tree);
            machine.firmware.failing_positions[position] = status;
            machine.firmware.boot();
            expect_only_what_may_stay(machine.firmware, GetParam(), tree);
        }
    }
}

} // namespace
