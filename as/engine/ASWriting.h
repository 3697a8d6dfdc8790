#pragma once

#include "as/engine/ASAction.h"

#include <span>
#include <string_view>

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
// Writes the node as it prints, for the inside of a /* */ comment: nothing it holds
// may end the comment early.
void WriteInComment(StringStream& out, const Action* node);
// Ends a statement whose text ends with its block: no ";" follows it, even when the
// block wrote no statement of its own.
void EndWithBlock(StringStream& out);
// A statement of a head and a block: `opening`, the head expression, `closing`, the
// block (when there is one), and the end of the statement.
void WriteHeadAndBlock(StringStream& out, std::string_view opening, const Action* head, std::string_view closing,
                       const Action* body);

} // namespace AS
