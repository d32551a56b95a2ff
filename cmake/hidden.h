// Read before each source that must not use the GOT. What is declared hidden is reached relative to
// the pc; -fvisibility=hidden would cover only definitions.
#pragma GCC visibility push(hidden)
