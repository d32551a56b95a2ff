// The sample kernel's output: lines of the form "kernel: name = value", through semihosting, which
// works alike on every emulated board.
#pragma once

#include <cstdint>
#include <initializer_list>

void report(const char* name, const char* text);
void report(const char* name, std::initializer_list<uint64_t> numbers);

inline void report_number(const char* name, uint64_t number)
{
    report(name, {number});
}

// Reports the size and the CRC-32 of some memory.
void report_bytes(const char* name, const void* start, uint32_t size);

[[noreturn]] void power_off();
