#include "tests/boot/qemu.h"

#include "tests/support/crc32.h"

#include <sstream>

arguments qemu()
{
    return {"qemu-system-arm", "-nodefaults", "-nic",        "none", "-display", "none",
            "-serial",         "stdio",       "-semihosting"};
}

arguments u_boot_machine()
{
    return qemu() + arguments{"-M", "virt,highmem=off", "-m", "256", "-bios", u_boot};
}

void give_u_boot(process& machine, const std::string& commands)
{
    machine.wait_for("Hit any key");
    machine.type("\n");
    machine.wait_for("=> ");
    machine.type(commands + "\n");
}

arguments place(const scratch_folder& folder, uint32_t address, const bytes& content)
{
    return {"-device", "loader,force-raw=on,addr=" + hex(address) +
                           ",file=" + folder.write(hex(address), content)};
}

arguments jump(const scratch_folder& folder, uint32_t address, uint32_t r0, uint32_t r1,
               uint32_t r2, uint32_t pc)
{
    constexpr uint32_t point_r12_at_the_values = 0xE28FC000; // add r12, pc, #0
    constexpr uint32_t load_them = 0xE89C8007;               // ldm r12, {r0, r1, r2, pc}
    return place(folder, address, words({point_r12_at_the_values, load_them, r0, r1, r2, pc})) +
           arguments{"-device", "loader,cpu-num=0,addr=" + hex(address)};
}

arguments disk_with(const scratch_folder& folder, const std::map<std::string, bytes>& files)
{
    const std::string disk = folder / "disk";
    run({"mformat", "-i", disk, "-C", "-T", "32768", "-h", "2", "-s", "32", "::"});
    for (const auto& [name, content] : files) {
        if (name.ends_with('/'))
            run({"mmd", "-i", disk, "::" + name.substr(0, name.size() - 1)});
        else
            run({"mcopy", "-i", disk, folder.write(name, content), "::"});
    }
    return {"-drive", "if=none,id=disk,format=raw,file=" + disk, "-device",
            "virtio-blk-device,drive=disk"};
}

kernel_report::kernel_report(process& machine)
{
    if (machine.finish() != 0)
        throw std::runtime_error("QEMU failed:\n" + machine.output());
    console_ = machine.output();

    const std::string prefix = "kernel: ";
    std::istringstream text(console_);
    for (std::string line; getline(text, line);) {
        const size_t start = line.find(prefix);
        const size_t equals = line.find(" = ", start);
        if (equals != std::string::npos)
            lines_.emplace(line.substr(0, equals).substr(start + prefix.size()),
                           line.substr(equals + 3));
    }
}

std::vector<std::string> kernel_report::all(const std::string& name) const
{
    std::vector<std::string> values;
    for (auto [line, end] = lines_.equal_range(name); line != end; ++line)
        values.push_back(line->second);
    return values;
}

std::string kernel_report::operator[](const std::string& name) const
{
    if (lines_.count(name) != 1)
        throw std::runtime_error("not one \"" + name + "\" in:\n" + console_);
    return lines_.find(name)->second;
}

std::vector<uint64_t> numbers_in(const std::string& value)
{
    std::vector<uint64_t> numbers;
    std::istringstream text(value);
    for (uint64_t number = 0; text >> std::hex >> number;)
        numbers.push_back(number);
    return numbers;
}

std::string size_and_crc(const bytes& content)
{
    return hex(content.size()) + " " + hex(crc32(content));
}
