#pragma once

#include "tests/support/bytes.h"

// Compiles a tree from the body of its root node, and from what stands in front of that node.
bytes compile_tree(const std::string& root, const std::string& preamble = "");

// A tree whose only content is one range of memory.
bytes tree_with_memory(uint32_t base, uint32_t size);
