#pragma once

// Where every message of the decompressor goes. It knows no console, so nothing is shown.
void print_text(const char* text);
