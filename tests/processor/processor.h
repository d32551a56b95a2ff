// Runs the image's real machine code in Unicorn. The system side of the processor is a model here:
// modes, banked registers, exceptions and CP15, so that every access can be recorded and answered.
#pragma once

#include "tests/support/boot_image.h"

#include <functional>
#include <optional>
#include <unicorn/unicorn.h>

enum mode : uint32_t {
    USR = 0x10,
    FIQ = 0x11,
    IRQ = 0x12,
    SVC = 0x13,
    HYP = 0x1A,
    SYS = 0x1F,
};

constexpr int sp = 13;
constexpr int lr = 14;
constexpr int pc = 15;

constexpr uint32_t cortex_a15 = 0x412FC0F1;

// A kernel that the processor stops at, as soon as it is entered.
bytes test_kernel(size_t size);

enum class stop { returned, kernel_entered, looping };

class processor {
public:
    // Memory is all 4 GiB. The registers hold rubbish, and so does the memory behind the image.
    processor(boot_image image, uint32_t load_address, uint32_t midr = cortex_a15);
    processor(const processor&) = delete;
    ~processor();

    const boot_image image;
    const uint32_t load_address;
    uint32_t address_of(const std::string& symbol) const { return load_address + image[symbol]; }

    // Sets r0 and those after it, and runs. Throws when the code does what its mode does not allow,
    // or makes an unaligned access.
    stop call(const std::string& symbol, const std::vector<uint32_t>& values = {});
    void finish_call() { stop_ = stop::returned; } // from an observer that has seen enough

    uint32_t reg(int number) const;
    void set_reg(int number, uint32_t value);
    uint32_t cpsr = SVC; // without the condition flags
    uint32_t mode() const { return cpsr & 0x1F; }

    std::span<uint8_t> memory() const { return memory_; }
    bytes read(uint32_t address, size_t size) const { return bytes_at(&memory_[address], size); }
    void write(uint32_t address, const bytes& content);
    std::string text_at(uint32_t address) const;

    // Identification, control and HYP registers go by name, all else by "CRn,CRm,opc2". A read
    // takes the next of the answers, or else what was written last.
    std::map<std::string, uint32_t> cp15;
    std::map<std::string, std::vector<uint32_t>> answers;

    // In order: "?NAME" for a read of CP15, "NAME=0x1" for a write ("NAME" for one of 0), and
    // "isb", "eret", "hvc" and "svc".
    std::vector<std::string> trace;
    std::string take_trace();

    std::map<uint32_t, std::function<void()>> before_instruction_at;
    std::function<void(uint32_t address, bool is_write)> on_data_access;

private:
    void from_hook(auto member, auto... values);
    void step(uint32_t address);
    void access_data(uint32_t address, uint32_t size, bool is_write);
    bool condition_holds(uint32_t instruction) const;
    bool execute_system_instruction(uint32_t instruction, uint32_t& next);
    void access_cp15(uint32_t instruction);
    void switch_state(uint32_t new_cpsr);
    uint32_t& spsr();

    uc_engine* engine_ = nullptr;
    std::span<uint8_t> memory_;
    std::map<uint32_t, uint32_t> spsr_of_mode_;
    std::map<std::pair<uint32_t, int>, uint32_t> banked_;
    uint32_t elr_hyp_ = 0;
    uint64_t steps_left_ = 0;
    std::optional<stop> stop_;
    std::exception_ptr failure_;
};
