// QEMU, and the report of a sample kernel that ran in it.
#pragma once

#include "tests/support/boot_image.h"
#include "tests/support/process.h"

inline const std::string u_boot = "/usr/lib/u-boot/qemu_arm/u-boot.bin";

// The command line up to the choice of a machine. The serial port is the process's terminal.
arguments qemu();

// A machine with U-Boot as its firmware, and the way to give that a line of commands.
arguments u_boot_machine();
void give_u_boot(process& machine, const std::string& commands);

// The options that put bytes into the machine's memory.
arguments place(const scratch_folder& folder, uint32_t address, const bytes& content);

// The options for the smallest of loaders: it lies at `address`, sets three registers and jumps.
arguments jump(const scratch_folder& folder, uint32_t address, uint32_t r0, uint32_t r1,
               uint32_t r2, uint32_t pc);

// The options for a FAT disk with these files. A name that ends in a slash makes a folder.
arguments disk_with(const scratch_folder& folder, const std::map<std::string, bytes>& files);

class kernel_report {
public:
    // Waits until the kernel has powered the machine off.
    explicit kernel_report(process& machine);
    explicit kernel_report(process&& machine) : kernel_report(machine) {}

    bool has(const std::string& name) const { return lines_.contains(name); }

    // The values of the lines with that name. Asking for the one value throws unless there is one.
    std::vector<std::string> all(const std::string& name) const;
    std::string operator[](const std::string& name) const;

    const std::string& console() const { return console_; }

private:
    std::string console_;
    std::multimap<std::string, std::string> lines_;
};

std::vector<uint64_t> numbers_in(const std::string& value);

// What the kernel reports of memory that holds these bytes.
std::string size_and_crc(const bytes& content);
