/*
 * Writes the p-code text of the nested operator scripts in each NestedForm, the trace lines the
 * player should print running them, and the name of each form.
 */
#include "testing/helpers/NestedOperators.h"

namespace testing_support {

std::string NestedOperatorScript(int levels, NestedForm form)
{
    std::string head;
    switch (form) {
    case NestedForm::And:
        head = "push null; pushDuplicate; not; if ";
        break;
    case NestedForm::StoredInRegister:
        head = "push null; storeRegister 1; pushDuplicate; if ";
        break;
    case NestedForm::Or:
    case NestedForm::InFunction:
        head = "push null; pushDuplicate; if ";
        break;
    }
    std::string script;
    // Ifs are written from the outermost level in, and labels are then defined from L1 out, so
    // with levels=2 the first If jumps to L2, past L1:, straight to the final trace.
    for (int level = levels; level > 0; --level)
        script += head + "L" + std::to_string(level) + "; pop\n";
    script += "push null; trace; push null\n";
    for (int level = 1; level <= levels; ++level)
        script += "L" + std::to_string(level) + ":\n";
    script += "trace\n";
    if (form == NestedForm::InFunction)
        return "defineFunction2 f() regs=2 {\n" + script + "}\npush 0, \"f\"; callFunction; pop";
    return script;
}

std::vector<std::string> NestedOperatorTrace(NestedForm form)
{
    // null && b never runs b.
    if (form == NestedForm::And)
        return {"null"};
    // The other forms fall through every level, so the innermost trace and the final trace each
    // print null.
    return {"null", "null"};
}

const char* NestedFormName(NestedForm form)
{
    switch (form) {
    case NestedForm::Or:
        return "or";
    case NestedForm::And:
        return "and";
    case NestedForm::StoredInRegister:
        return "stored in a register";
    case NestedForm::InFunction:
        return "in a function";
    }
    return "";
}

} // namespace testing_support
