// The string routines of standard C that the image and libfdt call.

#include <cstdint>
#include <cstring>

size_t strnlen(const char* text, size_t limit)
{
    size_t length = 0;
    while (length < limit && text[length] != '\0')
        ++length;
    return length;
}

size_t strlen(const char* text)
{
    return strnlen(text, SIZE_MAX);
}

int strncmp(const char* a, const char* b, size_t limit)
{
    for (; limit > 0; --limit, ++a, ++b)
        if (*a != *b || *a == '\0')
            return static_cast<uint8_t>(*a) - static_cast<uint8_t>(*b);
    return 0;
}

int strcmp(const char* a, const char* b)
{
    return strncmp(a, b, SIZE_MAX);
}

char* strrchr(const char* text, int wanted)
{
    for (size_t i = strlen(text) + 1; i-- > 0;)
        if (text[i] == static_cast<char>(wanted))
            return const_cast<char*>(&text[i]);
    return nullptr;
}

char* strstr(const char* text, const char* wanted)
{
    const size_t length = strlen(wanted);
    for (; strncmp(text, wanted, length) != 0; ++text)
        if (*text == '\0')
            return nullptr;
    return const_cast<char*>(text);
}
