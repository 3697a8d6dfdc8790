#pragma once

#include <string>
#include <vector>

// Scripts of the shape that made the decompiler's work double at every level: a || b
// nested in its right operand, whose innermost right operand holds a statement. Each
// level is `push null; pushDuplicate; if L; pop; <the level inside>; L:`, the
// innermost `push null; trace; push null`, and the script ends with `trace`.
namespace testing_support {

enum class NestedForm {
    // As above.
    Or,
    // a && b: a Not before each If.
    And,
    // Each value goes into a register before it is duplicated: push null;
    // storeRegister 1; pushDuplicate.
    StoredInRegister,
    // The Or script as the body of a function that the script then calls.
    InFunction,
};

// The p-code of `levels` levels (see PcodeAssembler.h).
std::string NestedOperatorScript(int levels, NestedForm form);
// What the player traces running it.
std::vector<std::string> NestedOperatorTrace(NestedForm form);
// The form's name, for messages and benchmark names.
const char* NestedFormName(NestedForm form);

} // namespace testing_support
