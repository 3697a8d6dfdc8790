#pragma once

#include <cstddef>

// Caps that end a runaway or crafted script with the error comment instead of
// exhausting the machine.
namespace AS::Limits {
// Nodes one decompilation may allocate (shared nodes do not count).
constexpr std::size_t kMaxNodesPerScript = 1000000;
// Height of a node tree and nesting of parsers inside one another.
constexpr std::size_t kMaxNesting = 256;
// Indent levels written in front of a line. Text nested deeper goes on at this
// level: every level would otherwise add to every line inside it, so the text of a
// deeply nested script would grow with the square of its depth.
constexpr unsigned long kMaxIndentLevels = 64;
} // namespace AS::Limits
