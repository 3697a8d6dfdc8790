#pragma once

#include <cstddef>

// Caps that end a runaway or crafted script with the error comment instead of
// exhausting the machine.
namespace AS::Limits {
// Memory the nodes of one decompilation, and the lists they keep, may take (shared
// nodes do not count): what a script holds at its peak stays at a few hundred MB,
// whatever its bytes. A statement of a plain script takes under 450 bytes of it, so
// scripts of a million statements stay under it.
constexpr std::size_t kMaxScriptMemory = std::size_t{1} << 29;
// Nodes a tree prints, subtrees shared by both values of a conditional counted at
// every place: sharing can double the text at every step without any memory made.
constexpr std::size_t kMaxPrintedNodes = kMaxScriptMemory / 64;
// Nodes a script's text may print for each node its decompilation made, and besides:
// the nodes printed are counted as they are written, so that a text that would pass
// the bound is refused before it is whole.
constexpr std::size_t kPrintsPerNode = 4;
constexpr std::size_t kPrintsPerScript = std::size_t{1} << 16;
// Values a count may take from below the values kept in an array, where the running
// script has as many as it has: each one read is a node of its own, and a crafted count
// asks for billions.
constexpr std::size_t kMaxSpilledTaken = 4096;
// Height of a node tree and nesting of parsers inside one another.
constexpr std::size_t kMaxNesting = 256;
// Stack that parsers nested inside one another may take. A nested function's parser
// takes some 3 KB, so this refuses a script before a thread with a small stack (512
// KB) runs out, whatever the nesting is made of.
constexpr std::size_t kMaxParserStack = 256 * 1024;
// Nodes that operands of || and && tried on their own may copy, for each node of the
// script: a trial that fails is parsed again, so trials nested in one another would
// otherwise double the work at every level.
constexpr std::size_t kTrialNodesPerNode = 8;
// Nodes of code that both branches of an if run that may be copied into the second
// branch: any script a million, about 200 MB of nodes, as many as a switch of a thousand
// cases that fall into one another copies, and a larger one as many for each of its
// nodes. Inside such a branch another one copies code again, so that nesting doubles
// the text at every level.
constexpr std::size_t kCopiesAtLeast = std::size_t{1} << 20;
constexpr std::size_t kCopiesPerNode = 8;
// Indent levels written in front of a line. Text nested deeper goes on at this
// level: every level would otherwise add to every line inside it, so the text of a
// deeply nested script would grow with the square of its depth.
constexpr unsigned long kMaxIndentLevels = 64;
} // namespace AS::Limits
