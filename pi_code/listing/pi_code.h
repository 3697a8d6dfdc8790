#pragma once

#include <string>

class CActionsItem;

// Readable listings of ActionScript bytecode: one line per action with a label column,
// the mnemonic and its operands, and optionally each action's bytes in hexadecimal.
namespace pi_code {

// What a listing holds; the bits combine.
enum flags : int {
    listing = 1,        // one line per action: label, mnemonic, operands
    hex_dump = 2,       // one line per action with its bytes
    indent_blocks = 4,  // bodies of functions, with, try and waitForFrame indented
    pool_indexes = 8,   // "(n)" after every string taken from the constant pool
};

// The listing of one action list. Positions are action indexes: "#n:" labels the n-th
// action (n equal to the list's size names its end). Strings are quoted, with
// backslash escapes for quotes, backslashes and control characters, so that every
// action stays on one line.
std::wstring get_pi_code(CActionsItem& actions, int flags);

} // namespace pi_code
