#include "tests/sample_kernel/report.h"

#include "lib/address.h"
#include "tests/support/crc32.h"

extern "C" void semihosting_call(uint32_t operation, uint32_t argument);

namespace {

constexpr uint32_t SYS_WRITE0 = 0x04;
constexpr uint32_t SYS_EXIT = 0x18;
constexpr uint32_t APPLICATION_EXIT = 0x20026;

void print(const char* text)
{
    semihosting_call(SYS_WRITE0, address_of(text));
}

void print_hex(uint64_t number)
{
    char digits[17] = {};
    char* first = &digits[16];
    do {
        *--first = "0123456789abcdef"[number % 16];
        number /= 16;
    } while (number != 0);
    print(" 0x");
    print(first);
}

void start_line(const char* name)
{
    print("kernel: ");
    print(name);
    print(" =");
}

} // namespace

void report(const char* name, const char* text)
{
    start_line(name);
    print(" ");
    print(text);
    print("\n");
}

void report(const char* name, std::initializer_list<uint64_t> numbers)
{
    start_line(name);
    for (const uint64_t number : numbers)
        print_hex(number);
    print("\n");
}

void report_bytes(const char* name, const void* start, uint32_t size)
{
    report(name, {size, crc32({static_cast<const uint8_t*>(start), size})});
}

void power_off()
{
    for (;;)
        semihosting_call(SYS_EXIT, APPLICATION_EXIT);
}
