#include "decompressor/print_text.h"

void print_text(const char* text)
{
    while (*text++ != '\0')
        asm volatile(""); // where a console would take the character
}
