// Taking the words of a command line apart.
#pragma once

bool has_prefix(const char* text, const char* prefix);

// Steps over `prefix` if the text begins with it.
bool take_prefix(const char*& text, const char* prefix);

char* skip_white_space(char* text);

// Cuts the parameter at `position` into its name and value, in place; `value` is nullptr without
// a "=". White space between double quotes belongs to the parameter, and quotes around the value
// or the whole are dropped. Gives the start of the next parameter, or the end of the line.
char* split_next_parameter(char* position, char*& name, char*& value);

// In a list whose items are separated by commas:

constexpr bool is_item_end(char byte)
{
    return byte == ',' || byte == '\0';
}

// The item after the one that `item` points into, or the end of the list.
const char* next_item(const char* item);

bool list_contains_item(const char* list, const char* item);
