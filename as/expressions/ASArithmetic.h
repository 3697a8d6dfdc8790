#pragma once

#include "as/engine/ASOperatorBases.h"

#include <cstdint>

namespace AS {

// Every binary operator groups to the left, so an operand of the same priority on
// the right keeps its parentheses: a - (b - c), a + (b + c), a * (b * c).
#define AS_ARITHMETIC(X, Base, priority)                                                           \
    class X : public Base {                                                                        \
        AS_NODE_CLASS(X, Base)                                                                     \
    public:                                                                                        \
        X() { SetPriority(priority); }                                                             \
        void OnWrite(StringStream& out) const override;                                            \
    };

// How a comparison or an addition reads in the movie's version: the operator of the
// action itself, its word form (the string comparisons and the string addition:
// eq, ne, lt, gt, le, ge, add), or the numbers of both operands compared or added
// (the version-4 actions in a later movie, where the operator means another action).
enum class OperatorForm : std::uint8_t { Plain, Word, Number };

// Writes an operand of an operator of `priority` as a number: as it is when it is a
// number already, else in Number( ).
void WriteAsNumber(StringStream& out, const Action* operand, Priority priority, bool strict);

// The three additions: + for the addition of the movie's version, "add" for the
// string addition, the numbers added for the version-4 addition in a later movie.
class Add : public BinaryOperator {
    AS_NODE_CLASS(Add, BinaryOperator)
public:
    Add() { SetPriority(15); }
    void OnWrite(StringStream& out) const override;
    bool operator==(const Action& other) const override;

    OperatorForm m_Form = OperatorForm::Plain;
};

class ActionAdd : public Add {
    AS_NODE_CLASS(ActionAdd, Add)
public:
    void OnParse(Parser& parser) override;
};

class ActionAdd2 : public Add {
    AS_NODE_CLASS(ActionAdd2, Add)
};

class ActionStringAdd : public Add {
    AS_NODE_CLASS(ActionStringAdd, Add)
public:
    ActionStringAdd() { m_Form = OperatorForm::Word; }
    // From version 5 on, + joins two literals of which one is a string exactly as
    // the string addition does.
    void OnParse(Parser& parser) override;
};

AS_ARITHMETIC(ActionSubtract, BinaryOperator, 15)
AS_ARITHMETIC(ActionMultiply, BinaryOperator, 16)
AS_ARITHMETIC(ActionDivide, BinaryOperator, 16)
AS_ARITHMETIC(ActionModulo, BinaryOperator, 16)

class BitwiseOperator : public BinaryOperator {
    AS_NODE_CLASS(BitwiseOperator, BinaryOperator)
};

AS_ARITHMETIC(ActionBitAnd, BitwiseOperator, 9)
AS_ARITHMETIC(ActionBitOr, BitwiseOperator, 7)
AS_ARITHMETIC(ActionBitXor, BitwiseOperator, 8)
AS_ARITHMETIC(ActionBitLShift, BitwiseOperator, 14)
AS_ARITHMETIC(ActionBitRShift, BitwiseOperator, 14)
AS_ARITHMETIC(ActionBitURShift, BitwiseOperator, 14)

#undef AS_ARITHMETIC

} // namespace AS
