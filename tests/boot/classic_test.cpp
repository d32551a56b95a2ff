// The classic road in QEMU.

#include "tests/boot/entry_contract.h"
#include "tests/support/device_tree.h"
#include "tests/support/named_cases.h"

namespace {

constexpr uint32_t machine_type = 0x12345678;
constexpr uint32_t MiB = 0x100000;

struct board {
    const char* name;
    arguments machine;
    uint32_t ram = 0;
    const char* mode = "SVC";
};

// Puts the image at `load_address`, with a tree that has RAM start at `ram_start`.
void expect_boot(const board& board, const boot_image& image, uint32_t load_address,
                 uint32_t ram_start)
{
    SCOPED_TRACE("image at " + hex(load_address));
    const scratch_folder folder;
    const bytes tree = tree_with_memory(ram_start, 32 * MiB);
    const uint32_t tree_address = board.ram + 100 * MiB;
    const kernel_report kernel(
        process(qemu() + board.machine + place(folder, load_address, image.file) +
                place(folder, tree_address, tree) +
                jump(folder, tree_address + MiB, 0xBAD, machine_type, tree_address, load_address)));

    expect_entry_contract(kernel, image, board.mode, machine_type);
    EXPECT_EQ(kernel["address"], hex(ram_start + 0x8000));
    EXPECT_EQ(numbers_in(kernel["r0 r1 r2"]).at(2), tree_address);
    EXPECT_EQ(kernel["tree size and CRC-32"], size_and_crc(tree));
    EXPECT_EQ(kernel["IRQ"], "masked");
    EXPECT_EQ(kernel["FIQ"], "masked");
}

arguments versatile(const std::string& cpu)
{
    return arguments{"-M", "versatilepb", "-m", "256", "-cpu", cpu} +
           arguments{"-audiodev", "none,id=silence", "-global", "pl041.audiodev=silence"};
}

const board boards[] = {
    {"armv4", versatile("sa1110")},
    {"armv4t", versatile("ti925t")},
    {"armv5te", versatile("pxa255")},
    {"armv5tej_926", versatile("arm926")},
    {"armv5tej_1026", versatile("arm1026")},
    {"protection_unit", versatile("arm946")},
    {"armv6", versatile("arm1136")},
    {"armv6_with_cpuid", versatile("arm1176")},
    {"armv7", versatile("cortex-a9")},
    {"armv7_without_vmsa", versatile("cortex-r5")},
    {"unknown_processor", versatile("cortex-a9,midr=0x12341234")},
    {"hyp", {"-M", "virt,virtualization=on", "-cpu", "cortex-a15"}, 0x40000000, "HYP"},
    {"hyp_with_gic_registers",
     {"-M", "virt,virtualization=on,gic-version=3", "-cpu", "max"},
     0x40000000,
     "HYP"},
};

TEST_EACH(Board, BootsFromEveryKindOfPlace, boards)
{
    const board& board = GetParam();
    const boot_image image = sample_image_with(noise(100'000));
    const uint32_t start = board.ram + 4 * MiB;

    expect_boot(board, image, start + 16 * MiB, start); // stays, caches on at once
    expect_boot(board, image, start + 0x10000, start);  // moves, caches on at once
    expect_boot(board, image, start - 0x80000, start);  // stays, caches deferred
    expect_boot(board, image, start, start);            // moves, caches deferred
}

const board large_ram{"", {"-M", "none", "-m", "4000", "-cpu", "cortex-a9"}};

TEST(ClassicBoot, AtAddressZero)
{
    expect_boot(large_ram, sample_image(), 0, 0);
    expect_boot(large_ram, sample_image(), 0, 128 * MiB);
}

TEST(ClassicBoot, AtAnAddressThatIsOnlyWordAligned)
{
    expect_boot({"", versatile("sa1110")}, sample_image(), 0x9004, 0);
}

TEST(ClassicBoot, MovedCopyRunsInTheTopWindowOfMemory)
{
    expect_boot(large_ram, sample_image_with(bytes(3 * MiB)), 0xF0010000, 0xF0000000);
}

TEST(ClassicBoot, StartUpCodeStraddlesTwoSectionsOutsideTheWindow)
{
    expect_boot(large_ram, sample_image(), 0xA00FEE00, 0x80000000);
}

TEST(ClassicBoot, RubbishForATreeGivesTheDefaultRamStart)
{
    const scratch_folder folder;
    const uint32_t tree = 0x1000000;
    const bytes rubbish = bytes{0xD0, 0x0D, 0xFE, 0xED} + noise(4096);
    const kernel_report kernel(process(
        qemu() + large_ram.machine + place(folder, 0x1A000000, sample_image().file) +
        place(folder, tree, rubbish) + jump(folder, 0x1000, 0, machine_type, tree, 0x1A000000)));

    expect_entry_contract(kernel, sample_image(), "SVC", machine_type);
    EXPECT_EQ(kernel["address"], "0x18008000");
}

TEST(ClassicBoot, FromQemusOwnLoader)
{
    const scratch_folder folder;
    const kernel_report kernel(
        process(qemu() + arguments{"-M", "virt", "-cpu", "cortex-a15", "-append", "hello world",
                                   "-kernel", folder.write("image", sample_image().file)}));

    expect_entry_contract(kernel, sample_image(), "SVC", 0xFFFFFFFF);
    EXPECT_EQ(kernel["address"], "0x40008000");
    EXPECT_EQ(kernel["bootargs"], "hello world");
}

TEST(ClassicBoot, FromUBoot)
{
    const scratch_folder folder;
    process machine(u_boot_machine() + disk_with(folder, {{"quarn.img", sample_image().file}}));
    give_u_boot(machine, "load virtio 0 0x42000000 quarn.img; setenv bootargs hello world; "
                         "setenv machid 1234; bootz 0x42000000 - $fdtcontroladdr");
    const kernel_report kernel(machine);

    expect_entry_contract(kernel, sample_image(), "SVC", 0x1234);
    EXPECT_EQ(kernel["address"], "0x40008000");
    EXPECT_EQ(kernel["bootargs"], "hello world");
}

// No firmware at hand leaves the MMU off, so the test plays the stub's part.
TEST(HandOff, WithTheMmuOff)
{
    const boot_image& image = sample_image();
    const bytes tree = compile_tree("model = \"handed over\";");
    for (const std::string mode : {"SVC", "HYP"}) {
        const scratch_folder folder;
        const kernel_report kernel(
            process(qemu() + arguments{"-M", mode == "HYP" ? "virt,virtualization=on" : "virt"} +
                    place(folder, 0x46000000, image.file) + place(folder, 0x47000000, tree) +
                    jump(folder, 0x47100000, 0x40208000, 0x47000000, tree.size(),
                         0x46000000 + image["efi_handoff_entry"])));

        expect_entry_contract(kernel, image, mode, 0xFFFFFFFF);
        EXPECT_EQ(kernel["address"], "0x40208000");
        EXPECT_EQ(kernel["model"], "handed over");
    }
}

} // namespace
