/*
 * Executes ARM code in Unicorn over one flat 4 GiB mapping, with a hook ahead of each instruction
 * and each data access. The hook runs the test's observers, looks for the points at which a call
 * ends, and then either leaves the instruction to Unicorn or carries it out on the model and moves
 * pc on. The mode lives in the member cpsr and the registers of other modes in banked_, while
 * Unicorn holds the registers in use and the condition flags. What a hook throws is kept until
 * Unicorn has stopped and is rethrown by call.
 */
#include "tests/processor/processor.h"

#include <algorithm>
#include <sys/mman.h>
#include <utility>

namespace {

constexpr size_t address_space = size_t{1} << 32;
// Put into lr by call. The address is recognised before the instruction there would run, so
// nothing has to be stored at it.
constexpr uint32_t return_address = 0x7000000;
constexpr uint32_t rubbish = 0xDEAD0000;

constexpr uint32_t kernel_marker = 0xE7F5A5F0; // an undefined instruction
// The offset field is -2 words, which cancels the 8 bytes by which pc runs ahead, so the target is
// the instruction itself.
constexpr uint32_t branch_to_self = 0xEAFFFFFE;

void require(bool condition, const std::string& complaint)
{
    if (!condition)
        throw std::runtime_error(complaint);
}

int unicorn_register(int number)
{
    // The sum relies on Unicorn numbering r0 to r12 consecutively; the three special registers
    // have to be picked by name.
    return number == sp   ? UC_ARM_REG_SP
           : number == lr ? UC_ARM_REG_LR
           : number == pc ? UC_ARM_REG_PC
                          : UC_ARM_REG_R0 + number;
}

// The mode whose copy of a register is in use.
uint32_t bank_of(int number, uint32_t mode)
{
    // SYS uses all of USR's registers, HYP has its own sp but USR's lr, and below sp only FIQ has
    // copies, from r8 on. So sp in HYP gives HYP, while lr in HYP gives USR. Numbers below 8 must
    // not be asked for, as FIQ does not bank them.
    const bool shared =
        mode == SYS || (number == lr && mode == HYP) || (number < sp && mode != FIQ);
    return shared ? USR : mode;
}

std::string cp15_name(uint32_t instruction)
{
    static const std::map<std::string, std::string> names = {
        {"c0,c0,0", "MIDR"},        {"c0,c0,1", "CTR"},         {"c0,c0,5", "MPIDR"},
        {"c0,c1,1", "ID_PFR1"},     {"c0,c1,4", "ID_MMFR0"},    {"c0,c1,5", "ID_MMFR1"},
        {"c1,c0,0", "SCTLR"},       {"4,c0,c0,0", "VPIDR"},     {"4,c0,c0,5", "VMPIDR"},
        {"4,c1,c0,0", "HSCTLR"},    {"4,c1,c1,0", "HCR"},       {"4,c1,c1,1", "HDCR"},
        {"4,c1,c1,2", "HCPTR"},     {"4,c1,c1,3", "HSTR"},      {"4,c12,c0,0", "HVBAR"},
        {"4,c12,c9,5", "ICC_HSRE"}, {"4,c12,c11,0", "ICH_HCR"},
    };
    const auto field = [&](int shift, int mask) {
        return std::to_string(instruction >> shift & mask);
    };
    const std::string opc1 = field(21, 7) == "0" ? "" : field(21, 7) + ",";
    // The key is CRn, CRm and opc2, with opc1 in front unless it is 0. A register with opc1 4, CRn
    // 12, CRm 0 and opc2 0 gives "4,c12,c0,0" and so HVBAR. A code that is not in the table serves
    // as its own name.
    const std::string code = opc1 + "c" + field(16, 15) + ",c" + field(0, 15) + "," + field(5, 7);
    return names.contains(code) ? names.at(code) : code;
}

} // namespace

bytes test_kernel(size_t size)
{
    // The marker has to come first, since the entry point is the first word. A size of 4 cuts off
    // all the noise and leaves the marker alone; sizes above 104 are filled up with 0x5A.
    bytes kernel = words({kernel_marker}) + noise(100);
    kernel.resize(size, 0x5A);
    return kernel;
}

// No exception may pass through Unicorn, so `call` throws it once that has stopped.
void processor::from_hook(auto member, auto... values)
{
    try {
        (this->*member)(values...);
    } catch (...) {
        failure_ = std::current_exception();
        uc_emu_stop(engine_);
    }
}

processor::processor(boot_image packed, uint32_t address, uint32_t midr)
    : image(std::move(packed)), load_address(address)
{
    // The last entry is read into the flags, where bit 30 is Z, so a loop that waits for Z ends
    // after its first read.
    cp15 = {{"MIDR", midr},
            {"ID_MMFR0", 5},
            {"CTR", 0x8444C004}, // lines of 64 bytes
            {"c7,c14,3", 1 << 30}};

    // Without reserved swap, the host spends memory on touched pages only. Pages that nobody wrote
    // read as zero.
    void* const ram = mmap(nullptr, address_space, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    require(ram != MAP_FAILED && uc_open(UC_ARCH_ARM, UC_MODE_ARM, &engine_) == UC_ERR_OK,
            "cannot make a processor");
    memory_ = {static_cast<uint8_t*>(ram), address_space};
    // Both halves point into the same mapping, so the guest and memory_ see the same bytes without
    // copying.
    for (const size_t half : {size_t{0}, address_space / 2})
        uc_mem_map_ptr(engine_, half, address_space / 2, UC_PROT_ALL, &memory_[half]);

    // The filling up to heap_top makes bss and heap start out dirty, so code that forgets to clear
    // them shows it. The difference is unsigned: heap_top must not lie below the end of the file.
    write(load_address, image.file + bytes(image["heap_top"] - image.file.size(), 0xA5));
    for (int number = 0; number < pc; ++number)
        set_reg(number, rubbish + 0x100 * number);

    // Unicorn takes plain function pointers, so the lambdas capture nothing and get the object
    // through the last argument. That pointer stays registered, which is why the object must keep
    // its address.
    const uc_cb_hookcode_t on_code = [](uc_engine*, uint64_t at, uint32_t, void* self) {
        static_cast<processor*>(self)->from_hook(&processor::step, at);
    };
    const uc_cb_hookmem_t on_data = [](uc_engine*, uc_mem_type type, uint64_t at, int size, int64_t,
                                       void* self) {
        static_cast<processor*>(self)->from_hook(&processor::access_data, at, size,
                                                 type == UC_MEM_WRITE);
    };
    uc_hook hook = 0;
    // A range whose begin, 1, lies above its end, 0, tells Unicorn to hook every address.
    uc_hook_add(engine_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(on_code), this, 1, 0);
    uc_hook_add(engine_, &hook, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE,
                reinterpret_cast<void*>(on_data), this, 1, 0);
}

processor::~processor()
{
    // The engine still refers to the mapping, so it has to go first.
    uc_close(engine_);
    munmap(memory_.data(), memory_.size());
}

stop processor::call(const std::string& symbol, const std::vector<uint32_t>& values)
{
    // Registers beyond the given values keep what they held, sp included; cpsr, cp15 and the trace
    // also carry over from an earlier call.
    for (size_t number = 0; number < values.size(); ++number)
        set_reg(number, values[number]);
    set_reg(lr, return_address);
    stop_.reset();
    steps_left_ = 100'000'000;

    // The end address 1 is odd, so no ARM instruction matches it and the hooks decide when to
    // stop.
    const uc_err error = uc_emu_start(engine_, address_of(symbol), 1, 0, 0);
    // This comes before the check of stop_, which is empty after an exception and would replace
    // the real cause with a vaguer message. The exchange clears the failure for the next call.
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
    require(stop_.has_value(), uc_strerror(error) + (" at " + hex(reg(pc))));
    return *stop_;
}

uint32_t processor::reg(int number) const
{
    uint32_t value = 0;
    uc_reg_read(engine_, unicorn_register(number), &value);
    return value;
}

void processor::set_reg(int number, uint32_t value)
{
    uc_reg_write(engine_, unicorn_register(number), &value);
}

void processor::write(uint32_t address, const bytes& content)
{
    std::ranges::copy(content, &memory_[address]);
}

std::string processor::text_at(uint32_t address) const
{
    return reinterpret_cast<const char*>(&memory_[address]);
}

std::string processor::take_trace()
{
    std::string line;
    // The exchange empties the trace, so the next call of this method gives later events only.
    for (const std::string& event : std::exchange(trace, {}))
        line += (line.empty() ? "" : " ") + event;
    return line;
}

void processor::step(uint32_t address)
{
    // Counts down for the whole call, so that a loop which is not a plain branch to self also
    // ends.
    if (steps_left_-- == 0)
        throw std::runtime_error("the code does not end; it is at " + hex(address));
    if (const auto found = before_instruction_at.find(address);
        found != before_instruction_at.end())
        std::function(found->second)(); // a copy, for it may replace the observers

    const uint32_t instruction = word_at(memory_, address);
    // The observers have run by now and may have set stop_ through finish_call. At a stop the
    // instruction is not executed, so pc still points at it.
    if (address == return_address)
        stop_ = stop::returned;
    else if (instruction == kernel_marker)
        stop_ = stop::kernel_entered;
    else if (instruction == branch_to_self)
        stop_ = stop::looping;

    if (stop_)
        uc_emu_stop(engine_);
    else if (uint32_t next = address + 4; execute_system_instruction(instruction, next))
        set_reg(pc, next);
}

// With the MMU off or before ARMv6, an unaligned access faults or gives other bytes.
void processor::access_data(uint32_t address, uint32_t size, bool is_write)
{
    if (address % size != 0)
        throw std::runtime_error("unaligned access to " + hex(address) + " at " + hex(reg(pc)));
    if (on_data_access)
        on_data_access(address, is_write);
}

bool processor::condition_holds(uint32_t instruction) const
{
    uint32_t flags = 0;
    uc_reg_read(engine_, UC_ARM_REG_CPSR, &flags);
    const bool zero = (flags >> 30 & 1) != 0;
    const uint32_t condition = instruction >> 28;
    require(condition < 2 || condition >= 14, "the model knows only EQ, NE and always");
    // For EQ (0) the right side is true, so Z must be set; for NE (1) it is false, so Z must be
    // clear.
    return condition >= 14 || zero == (condition == 0);
}

// Does nothing and gives false for an instruction that Unicorn can be left to execute.
bool processor::execute_system_instruction(uint32_t instruction, uint32_t& next)
{
    const auto is = [&](uint32_t mask, uint32_t pattern) {
        // The pattern is tested first, so the limit on conditions concerns system instructions
        // only. If the condition fails, nothing matches and Unicorn passes over the instruction
        // itself.
        return (instruction & mask) == pattern && condition_holds(instruction);
    };
    const int rd = instruction >> 12 & 15;
    const int rm = instruction & 15;

    if (is(0x0F000F10, 0x0E000F10)) { // mcr, mrc
        access_cp15(instruction);
    } else if (is(0x0FFF0FFF, 0x010F0000)) { // mrs rd, cpsr
        set_reg(rd, cpsr);
    } else if (is(0x0FFF0FFF, 0x014F0000)) { // mrs rd, spsr
        set_reg(rd, spsr());
    } else if (is(0x0FFFFFF0, 0x016FF000)) { // msr spsr_cxsf, rm
        spsr() = reg(rm);
    } else if (is(0x0FFFFF00, 0x0321F000)) { // msr cpsr_c, #byte
        require(mode() != USR && mode() != HYP, "msr cannot leave this mode");
        // Only the low byte is replaced: 0x1D3 with the byte 0xDF becomes 0x1DF, with bit 8 kept.
        switch_state((cpsr & ~0xFF) | (instruction & 0xFF));
    } else if (is(0x0FFFFFF0, 0x012EF300)) { // msr ELR_hyp, rm
        elr_hyp_ = reg(rm);
    } else if (is(0xFFFFFFFF, 0xF57FF06F)) {
        trace.emplace_back("isb");
    } else if (is(0x0FFFFFFF, 0x0160006E)) {
        trace.emplace_back("eret");
        require(mode() == HYP, "eret outside HYP mode");
        next = elr_hyp_;
        switch_state(spsr());
    } else if (is(0xFFFFFFFF, 0xE1400070)) {
        trace.emplace_back("hvc");
        // Must precede the next line, while the variable still holds the address after the hvc, to
        // which eret returns.
        elr_hyp_ = next;
        // The low five bits of HVBAR do not count. With HVBAR at 0x90000040, a call from SVC goes
        // to 0x90000054 and one from HYP to 0x90000048. If HVBAR was never written, at() throws.
        next = (cp15.at("HVBAR") & ~0x1F) + (mode() == HYP ? 0x08 : 0x14);
        // Saved before the switch, which overwrites cpsr.
        spsr_of_mode_[HYP] = cpsr;
        switch_state(0x1C0 | HYP);
    } else if (is(0x0FFFFFFF, 0x0F123456)) { // a debug monitor answers this
        trace.emplace_back("svc");
        require(reg(0) == 0x17, "not the request for SVC mode");
        // Spoils r0, so code that expects it to survive the request fails.
        set_reg(0, rubbish);
        switch_state((cpsr & ~0x1F) | SVC);
    } else {
        return false;
    }
    return true;
}

void processor::access_cp15(uint32_t instruction)
{
    const std::string name = cp15_name(instruction);
    const int rt = instruction >> 12 & 15;
    const bool is_read = (instruction >> 20 & 1) != 0;
    const bool is_hyp_register = (instruction >> 21 & 7) == 4;
    require(is_hyp_register ? mode() == HYP : mode() != USR, name + " is out of this mode's reach");

    if (!is_read) {
        cp15[name] = reg(rt);
        trace.push_back(reg(rt) == 0 ? name : name + "=" + hex(reg(rt)));
        return;
    }
    trace.push_back("?" + name);
    // A register without a value reads as 0 and gets an entry. A queued answer takes precedence,
    // is used once and leaves the stored value alone.
    uint32_t value = cp15[name];
    if (auto& queue = answers[name]; !queue.empty()) {
        value = queue.front();
        queue.erase(queue.begin());
    }
    // With pc as its target, mrc changes the condition flags and does not jump.
    uc_reg_write(engine_, rt == pc ? UC_ARM_REG_APSR_NZCV : unicorn_register(rt), &value);
}

void processor::switch_state(uint32_t new_cpsr)
{
    for (int number = 8; number < pc; ++number) {
        // Saving before loading lets a register shared by both modes come back unchanged, since
        // both keys are then the same. From SVC to HYP, r8 to r12 stay, while sp and lr change. A
        // bank used for the first time gives rubbish.
        banked_[{bank_of(number, mode()), number}] = reg(number);
        const auto other = banked_.try_emplace({bank_of(number, new_cpsr & 0x1F), number}, rubbish);
        set_reg(number, other.first->second);
    }
    // Has to come last, because mode() still names the old bank during the loop.
    cpsr = new_cpsr;
}

uint32_t& processor::spsr()
{
    require(mode() != USR && mode() != SYS, "this mode has no SPSR");
    // One that was never written looks as misleading as it can.
    return spsr_of_mode_.try_emplace(mode(), HYP).first->second;
}
