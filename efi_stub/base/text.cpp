#include "efi_stub/base/text.h"

#include "efi_stub/base/characters.h"

#include <cstring>

bool has_prefix(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

bool take_prefix(const char*& text, const char* prefix)
{
    if (!has_prefix(text, prefix))
        return false;
    text += strlen(prefix);
    return true;
}

char* skip_white_space(char* text)
{
    while (is_white_space(*text))
        ++text;
    return text;
}

char* split_next_parameter(char* position, char*& name, char*& value)
{
    bool opens_with_quote = *position == '"';
    name = opens_with_quote ? position + 1 : position;
    value = nullptr;

    char* end = name;
    for (bool in_quotes = opens_with_quote; *end != '\0'; ++end) {
        if (is_white_space(*end) && !in_quotes)
            break;
        if (*end == '"') {
            in_quotes = !in_quotes;
        } else if (*end == '=' && value == nullptr && end != name) {
            *end = '\0';
            value = end + 1;
        }
    }

    if (value != nullptr && *value == '"') {
        opens_with_quote = true;
        ++value;
    }
    if (opens_with_quote && end != name && end[-1] == '"')
        end[-1] = '\0';
    if (*end != '\0')
        *end++ = '\0';
    return skip_white_space(end);
}

const char* next_item(const char* item)
{
    while (!is_item_end(*item))
        ++item;
    return *item == ',' ? item + 1 : item;
}

bool list_contains_item(const char* list, const char* item)
{
    for (; *list != '\0'; list = next_item(list))
        if (has_prefix(list, item) && is_item_end(list[strlen(item)]))
            return true;
    return false;
}
