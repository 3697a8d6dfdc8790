#pragma once

#include "as/engine/ASAction.h"

#include <cstdint>
#include <string_view>

namespace AS {

// A node with one operand slot; parsing pops the operand into it.
class UnaryAction : public Action {
    AS_NODE_CLASS(UnaryAction, Action)
public:
    UnaryAction() { AddSlots(1); }
    void OnParse(Parser& parser) override;
};

// A node with two operand slots; parsing pops the right operand, then the left.
class BinaryAction : public Action {
    AS_NODE_CLASS(BinaryAction, Action)
public:
    BinaryAction() { AddSlots(2); }
    void OnParse(Parser& parser) override;
};

// An abstract base for nodes of three operands.
class TernaryAction : public Action {
    AS_NODE_CLASS(TernaryAction, Action)
};

// A prefix operator: takes its operand and stands on the stack as an expression.
class UnaryOperator : public UnaryAction {
    AS_NODE_CLASS(UnaryOperator, UnaryAction)
public:
    UnaryOperator() { SetExpression(true); }
    void OnParse(Parser& parser) override;
    // Writes the operand, in parentheses when it binds less tightly than this node.
    void WriteChild(StringStream& out) const;
};

// An infix operator: takes both operands and stands on the stack as an expression.
class BinaryOperator : public BinaryAction {
    AS_NODE_CLASS(BinaryOperator, BinaryAction)
public:
    enum StrictWriteFlags : std::uint8_t {
        STRICT_LEFT = 1,
        STRICT_RIGHT = 2,
    };

    BinaryOperator() { SetExpression(true); }
    void OnParse(Parser& parser) override;
    // The left operand, `text`, the right operand; each in parentheses when it binds
    // less tightly than the operator, or as tightly on a strict side.
    void Write(StringStream& out, std::string_view text, std::uint8_t flags) const;
};

} // namespace AS
