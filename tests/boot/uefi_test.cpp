// The UEFI road in QEMU, under two real firmwares.

#include "tests/boot/entry_contract.h"
#include "tests/support/device_tree.h"
#include "tests/support/named_cases.h"

#include <thread>

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

namespace {

const bytes initrd = noise(70'001);

arguments edk2()
{
    const std::string flash = "if=pflash,format=raw,file=/usr/share/AAVMF/AAVMF32_";
    return qemu() + arguments{"-M",     "virt,highmem=off",
                              "-m",     "256",
                              "-drive", flash + "CODE.fd,readonly=on",
                              "-drive", flash + "VARS.fd,snapshot=on"};
}

// EDK2 starts the image at once, with this line as its load options.
arguments edk2_starting(const scratch_folder& folder, const std::string& line)
{
    return edk2() +
           arguments{"-kernel", folder.write("image", sample_image().file), "-append", line};
}

// EDK2's shell runs this script, from a disk that also holds the image.
arguments edk2_shell_running(const scratch_folder& folder, const std::string& script,
                             std::map<std::string, bytes> files)
{
    files["quarn.efi"] = sample_image().file;
    files["startup.nsh"] = bytes_of("fs0:\r\n" + script + "\r\n");
    // The firmware has been seen to hang while it waits for a key, so it gets no time for that.
    return edk2() + arguments{"-boot", "menu=on,splash-time=0"} + disk_with(folder, files);
}

// U-Boot starts the image with this line as its load options, from a disk with these files.
kernel_report boot_under_u_boot(const arguments& options, const std::string& line,
                                std::map<std::string, bytes> files = {})
{
    const scratch_folder folder;
    files["quarn.efi"] = sample_image().file;
    process machine(u_boot_machine() + options + disk_with(folder, files));
    give_u_boot(machine, "load virtio 0 0x42000000 quarn.efi; setenv bootargs " + line +
                             "; bootefi 0x42000000");
    return kernel_report(machine);
}

class software_tpm {
public:
    explicit software_tpm(const scratch_folder& folder)
        : socket_(folder / "tpm"),
          server_({"swtpm", "socket", "--tpm2", "--tpmstate", "dir=" + folder / ".", "--ctrl",
                   "type=unixio,path=" + socket_})
    {
        for (int tries = 0; tries < 3000 && !std::filesystem::exists(socket_); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    arguments attached() const
    {
        return {"-chardev", "socket,id=line,path=" + socket_,
                "-tpmdev",  "emulator,id=tpm,chardev=line",
                "-device",  "tpm-tis-device,tpmdev=tpm"};
    }

private:
    std::string socket_;
    process server_;
};

void expect_virtual_map(const kernel_report& kernel, bool wanted)
{
    const auto regions = kernel.all("runtime region, its pages and virtual address");
    EXPECT_FALSE(regions.empty());
    uint64_t next_free = 0x20000000;
    for (const std::string& region : regions) {
        const auto numbers = numbers_in(region);
        const uint64_t physical = numbers.at(0), pages = numbers.at(1), mapped = numbers.at(2);
        if (wanted) {
            EXPECT_LT(mapped - next_free, 0x200000) << region;
            EXPECT_EQ(mapped % 0x10000, physical % 0x10000) << region;
            next_free = mapped + pages * 0x1000;
        } else {
            EXPECT_EQ(mapped, physical);
        }
    }
    const auto services = numbers_in(kernel["runtime services, virtual and physical"]);
    EXPECT_EQ(services.at(0) != services.at(1), wanted) << "whether the firmware has moved";
}

// What holds after every boot through the stub.
void expect_handover(const kernel_report& kernel, const std::string& mode, bool virtual_map = true)
{
    expect_entry_contract(kernel, sample_image(), mode, 0xFFFFFFFF);
    EXPECT_EQ(kernel["memory map by the tree"], kernel["memory map by its table"]);
    EXPECT_EQ(kernel["memory type of the kernel"], "0x2");
    EXPECT_EQ(kernel["memory type of the tree"], "0x2");
    EXPECT_EQ(kernel["reservations in the tree"], "0x0");
    EXPECT_EQ(kernel["reservation list"], "0x0 0x0 0x0");
    expect_virtual_map(kernel, virtual_map);

    const auto state = numbers_in(kernel["CPSR and SCTLR at entry and hand-off"]);
    for (const size_t moment : {0, 2}) {
        EXPECT_EQ(state.at(moment) & 0x1F, mode == "HYP" ? 0x1A : 0x13);
        EXPECT_EQ(state.at(moment + 1) & 1, 1) << "the firmware's MMU";
    }
}

// The one tagged event in the kernel's copy of the log is that of these options, with their NUL.
void expect_event_log(const kernel_report& kernel, const std::u16string& options)
{
    const scratch_folder folder;
    const bytes measured = bytes_at(options.c_str(), (options.size() + 1) * sizeof(char16_t));
    std::string digest = run({"sha256sum", folder.write("options", measured)});
    digest.resize(64);
    for (const size_t position : {48, 32, 16})
        digest.insert(position, " ");
    EXPECT_EQ(kernel["event log format"], "0x2");
    EXPECT_EQ(kernel["tagged event"], "LOADED_IMAGE::LoadOptions");
    EXPECT_EQ(kernel["its register and id"], "0x9 0x8f3b22ed");
    EXPECT_EQ(numbers_in(kernel["its SHA-256"]), numbers_in(digest));
    EXPECT_EQ(kernel["event log ends with an event"], "yes");
}

TEST(Edk2, BootsWithAServedInitrdAndNoDevices)
{
    const scratch_folder folder;
    const kernel_report kernel(process(edk2_starting(folder, "hello") +
                                       arguments{"-initrd", folder.write("initrd", initrd)}));

    expect_handover(kernel, "SVC");
    EXPECT_EQ(kernel["bootargs"], "hello initrd=initrd");
    EXPECT_TRUE(kernel.has("model")) << "the tree is not the firmware's";
    EXPECT_EQ(kernel["initrd size and CRC-32"], size_and_crc(initrd));
    EXPECT_THAT(kernel.console(), HasSubstr("EFI stub: Booting Quarn Kernel...\r\n"));
    EXPECT_THAT(kernel.console(), Not(ContainsRegex("stub: (ERROR|WARNING|Measured)")));
    for (const char* record :
         {"framebuffer width, height and depth", "seed size and CRC-32", "event log format"})
        EXPECT_FALSE(kernel.has(record)) << record;
}

TEST(Edk2, StaysQuietAndWithoutAVirtualMapOnRequest)
{
    const scratch_folder folder;
    const kernel_report kernel(process(edk2_starting(folder, "quiet efi=novamap")));
    expect_handover(kernel, "SVC", false);
    EXPECT_THAT(kernel.console(), Not(HasSubstr("EFI stub")));
}

TEST(Edk2, LoadsFilesWhenStartedFromItsShell)
{
    // The second name is the text of a device path: the disk is the last virtio-mmio device.
    const std::string line = "quarn.efi dtb=/board.dtb initrd=one initrd=VenHw(837DCA9E-E874-4D82-"
                             "B29A-23FE0E23D1E2,003E000A00000000)/HD(1,MBR,0,0,0x8000)/two";
    const scratch_folder folder;
    const kernel_report kernel(process(edk2_shell_running(
        folder, line,
        {{"one", noise(100)},
         {"two", initrd},
         {"board.dtb", compile_tree("model = \"from a file\";", "/memreserve/ 0x1000 0x1000;")}})));

    expect_handover(kernel, "SVC");
    EXPECT_EQ(kernel["bootargs"], line);
    EXPECT_EQ(kernel["model"], "from a file");
    EXPECT_EQ(kernel["initrd size and CRC-32"], size_and_crc(noise(100) + initrd));
}

struct bad_tree {
    const char* name;
    std::string messages;
};

const bad_tree bad_trees[] = {
    {"noise", "EFI stub: ERROR: Device Tree header not valid!\r\n"
              "EFI stub: ERROR: Unable to construct new device tree.\r\n"},
    {"endless", "EFI stub: Exiting boot services...\r\n"
                "EFI stub: ERROR: Unable to construct new device tree.\r\n"},
    {"folder", "EFI stub: ERROR: Failed to open file: folder\r\n"
               "EFI stub: ERROR: Failed to load device tree!\r\n"},
};

TEST_EACH(Edk2Shell, StartsAfreshAfterABadTree, bad_trees)
{
    const scratch_folder folder;
    process machine(edk2_shell_running(folder,
                                       std::string("quarn.efi initrd=one dtb=") + GetParam().name,
                                       {{"one", initrd},
                                        {"noise", noise(100)},
                                        {"endless", tree_with_endless_reservations()},
                                        {"folder/", {}}}));
    machine.wait_for("EFI stub: Loaded initrd from command line option\r\n");
    machine.wait_for(GetParam().messages +
                     "EFI stub: ERROR: Failed to update FDT and exit boot services\r\n");
    machine.wait_for("FS0:\\> ");
    machine.type("quarn.efi second try\r");

    const kernel_report kernel(machine);
    expect_handover(kernel, "SVC");
    EXPECT_EQ(kernel["bootargs"], "quarn.efi second try");
    EXPECT_FALSE(kernel.has("initrd size and CRC-32"));
}

TEST(Edk2, MeasuresAndHandsOverTheEventLogAndASeed)
{
    const scratch_folder folder;
    const software_tpm tpm(folder);
    const kernel_report kernel(
        process(edk2_starting(folder, "hello") + tpm.attached() +
                arguments{"-initrd", folder.write("initrd", initrd), "-device", "virtio-rng-pci"}));

    expect_handover(kernel, "SVC");
    EXPECT_EQ(numbers_in(kernel["seed size and CRC-32"]).at(0), 32);
    EXPECT_NE(kernel["seed size and CRC-32"], size_and_crc(bytes(32)));

    // The firmware's TPM driver installs this table, and the stub has no part in that.
    if (!kernel.has("final events of the firmware"))
        GTEST_SKIP() << "this EDK2 has no TPM driver: it installs no final-events table";
    EXPECT_THAT(kernel.console(), HasSubstr("EFI stub: Measured initrd data into PCR 9"));
    expect_event_log(kernel, u"hello initrd=initrd");
}

TEST(Edk2, SetsTheRequestedResolution)
{
    const scratch_folder folder;
    const kernel_report kernel(
        process(edk2_starting(folder, "video=efifb:1024x768") + arguments{"-device", "ramfb"}));

    EXPECT_EQ(numbers_in(kernel["framebuffer width, height and depth"]),
              (std::vector<uint64_t>{1024, 768, 32}));
    EXPECT_THAT(numbers_in(kernel["framebuffer base, size and flags"]),
                testing::ElementsAre(testing::Ge(0x40000000u), 1024 * 768 * 4, 1));
}

TEST(Edk2, ListsTheGraphicsModesAndTakesAKey)
{
    const scratch_folder folder;
    // With -icount the guest's clock counts its instructions and its waits, but not the host's
    // load.
    process machine(edk2_starting(folder, "video=efifb:list") +
                    arguments{"-device", "ramfb", "-icount", "shift=0"});
    machine.wait_for("Available graphics modes are 0-2\r\n");
    machine.wait_for("Mode   2   : Resolution 1024x768-bgr\r\n");
    machine.wait_for("Press any key to continue (or wait 10 seconds)\r\n");
    machine.type(" ");

    const kernel_report kernel(machine);
    constexpr uint64_t ten_seconds = 625'000'000;
    EXPECT_LT(numbers_in(kernel["timer ticks since reset"]).at(0), ten_seconds) << "it waited on";
    EXPECT_EQ(kernel["framebuffer width, height and depth"], "0x320 0x258 0x20");
}

TEST(Edk2, StopsBridgesFromMasteringTheBusOnlyOnRequest)
{
    const auto bridge_command = [](const std::string& option) {
        const scratch_folder folder;
        const kernel_report kernel(
            process(edk2_starting(folder, "peek=0x3F018004 " + option) +
                    arguments{"-device", "pci-bridge,chassis_nr=1,id=b,addr=3", "-device",
                              "virtio-rng-pci,bus=b,addr=1"}));
        return numbers_in(kernel["peek"]).at(0) & 0xFFFF;
    };
    EXPECT_EQ(bridge_command(""), 0x0007);
    EXPECT_EQ(bridge_command("efi=disable_early_pci_dma"), 0x0003);
}

struct u_boot_mode {
    const char* name;
    const char* virtualization;
};

const u_boot_mode u_boot_modes[] = {{"SVC", "off"}, {"HYP", "on"}};

TEST_EACH(UBootUefi, BootsWithFilesFromItsVolume, u_boot_modes)
{
    const kernel_report kernel =
        boot_under_u_boot({"-M", std::string("virtualization=") + GetParam().virtualization},
                          "initrd=one initrd=two", {{"one", noise(100)}, {"two", initrd}});

    expect_handover(kernel, GetParam().name);
    EXPECT_THAT(kernel.console(), HasSubstr(std::string("Entering in ") + GetParam().name +
                                            " mode with MMU enabled"));
    EXPECT_EQ(kernel["bootargs"], "initrd=one initrd=two");
    EXPECT_EQ(kernel["initrd size and CRC-32"], size_and_crc(noise(100) + initrd));
}

TEST(UBoot, RefusesAFolderButNotAnEmptyName)
{
    const kernel_report kernel = boot_under_u_boot({}, "initrd=boot dtb=", {{"boot/", {}}});
    expect_handover(kernel, "SVC");
    EXPECT_THAT(kernel.console(), HasSubstr("EFI stub: ERROR: Failed to open file: boot\r"));
}

TEST(UBoot, MeasuresAndHandsOverTheEventLog)
{
    const scratch_folder folder;
    const software_tpm tpm(folder);
    const kernel_report kernel = boot_under_u_boot(tpm.attached(), "hello");

    expect_handover(kernel, "SVC");
    expect_event_log(kernel, u"hello");
    EXPECT_TRUE(kernel.has("final events of the firmware"));
}

} // namespace
