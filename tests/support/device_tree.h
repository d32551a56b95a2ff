#pragma once

#include "tests/support/bytes.h"

// Compiles a tree from the body of its root node, and from what stands in front of that node.
bytes compile_tree(const std::string& root, const std::string& preamble = "");

// A tree whose only content is one range of memory.
bytes tree_with_memory(uint32_t base, uint32_t size);

// Where the header keeps its numbers.
enum class tree_field { total_size = 4, structure = 8, strings = 12, reservations = 16 };

// The same tree with zeros in front of one of its blocks, and a header that knows of them.
bytes with_gap_before(tree_field block, uint32_t size, bytes tree);

// A small tree whose reservation map has lost its terminator to one flipped bit.
bytes tree_with_endless_reservations();
