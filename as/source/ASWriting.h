#pragma once

#include "ASAction.h"

#include <span>

namespace AS {

// Writes one operand, in parentheses when its priority is lower than `priority`, or
// with `strict` also when it is equal.
void WriteChild(StringStream& out, const Action* child, Priority priority, bool strict);
// Writes "(", the node, ")" when `parenthesise`, else the node alone.
void WriteWithParentheses(const Action* node, StringStream& out, bool parenthesise);
// Writes an expression of a list (an argument, an element): a comma expression is
// put in parentheses so that it stays one item.
void WriteListItem(StringStream& out, const Action* item);
// Writes "(", the arguments separated by ", ", ")".
void WriteFunctionArgs(StringStream& out, std::span<Action* const> arguments);
// Ends a statement whose text ends with its block: no ";" follows it, even when the
// block wrote no statement of its own.
void EndWithBlock(StringStream& out);

} // namespace AS
