#include "tests/support/boot_image.h"

#include <sstream>

namespace {

boot_image load(const std::string& kernel, const std::string& file, const std::string& elf)
{
    boot_image image{read_file(kernel), read_file(file), {}};
    std::istringstream list(run({"arm-none-eabi-nm", "--demangle", "--defined-only", elf}));
    for (std::string value, kind, name; getline(list >> value >> kind >> std::ws, name);)
        image.symbols[name.substr(0, name.find('('))] = std::stoul(value, nullptr, 16);
    return image;
}

} // namespace

boot_image pack(const bytes& kernel, uint32_t kernel_bss, const arguments& for_linker)
{
    const scratch_folder folder;
    run(arguments{packer, folder.write("kernel", kernel), hex(kernel_bss), folder / "image",
                  folder / "elf"} +
        for_linker);
    return load(folder / "kernel", folder / "image", folder / "elf");
}

const boot_image& sample_image()
{
    static const boot_image image =
        load(ARM_BUILD "/sample_kernel.bin", ARM_BUILD "/sample.img", ARM_BUILD "/sample.elf");
    return image;
}

boot_image sample_image_with(const bytes& tail)
{
    constexpr size_t length_word = 4;
    bytes kernel = sample_image().kernel + tail;
    put_word(kernel, length_word, kernel.size());
    return pack(kernel);
}
