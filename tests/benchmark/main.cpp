// Measures one classic boot on QEMU's Cortex-A15. The payload is the sample kernel followed by a
// large body of real A32 code.

#include "image/layout.h"
#include "tests/boot/qemu.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t ram = 0x40000000;
constexpr uint32_t ram_size = 0x4000000;
constexpr uint32_t load_address = ram + 0x2000000;
constexpr uint32_t tree_address = ram + 0x3000000;
constexpr uint32_t loader_address = ram + 0x3800000;

// With -icount shift=0 an instruction takes 1 ns, and the timer runs at 62.5 MHz.
constexpr uint64_t instructions_per_tick = 16;

// RAM is a file filled with this, so that what the boot has touched shows afterwards.
constexpr uint8_t paint = 0xA5;

bool is_touched(uint8_t byte)
{
    return byte != paint;
}

void measure()
{
    const scratch_folder folder;
    const boot_image image = sample_image_with(read_file(u_boot));
    const arguments machine =
        qemu() +
        arguments{"-M", "virt", "-cpu", "cortex-a15", "-m", std::to_string(ram_size >> 20)};
    run(machine + arguments{"-M", "dumpdtb=" + folder / "tree"});

    const std::string ram_file = folder.write("ram", bytes(ram_size, paint));
    const kernel_report kernel(
        process(machine +
                arguments{"-icount", "shift=0,sleep=off", "-M", "memory-backend=ram", "-object",
                          "memory-backend-file,id=ram,share=on,size=" + std::to_string(ram_size) +
                              ",mem-path=" + ram_file} +
                place(folder, load_address, image.file) +
                place(folder, tree_address, read_file(folder / "tree")) +
                jump(folder, loader_address, 0, 0, tree_address, load_address)));
    if (kernel["own size and CRC-32"] != size_and_crc(image.kernel))
        throw std::runtime_error("the kernel was not unpacked correctly");

    const bytes memory = read_file(ram_file);
    const auto stack_top = memory.begin() + (load_address - ram) + image["stack_top"];
    const auto stack_low = std::find_if(stack_top - STACK_SIZE, stack_top, is_touched);
    const auto heap_high = std::find_if(std::reverse_iterator(stack_top + HEAP_SIZE),
                                        std::reverse_iterator(stack_top), is_touched);
    const uint64_t instructions =
        numbers_in(kernel["timer ticks since reset"]).at(0) * instructions_per_tick;

    printf("kernel              %zu bytes, packed to %u\n", image.kernel.size(),
           image["payload_end"] - image["payload_start"]);
    printf("loader to kernel    %lu instructions, %.2f for each unpacked byte\n", instructions,
           static_cast<double>(instructions) / static_cast<double>(image.kernel.size()));
    printf("before the payload  %u bytes\n", image["payload_start"]);
    printf("heap used           %td of %d bytes\n", heap_high.base() - stack_top, HEAP_SIZE);
    printf("stack used          %td of %d bytes\n", stack_top - stack_low, STACK_SIZE);
}

} // namespace

int main()
{
    try {
        measure();
    } catch (const std::exception& failure) {
        fprintf(stderr, "error: %s\n", failure.what());
        return 1;
    }
}
