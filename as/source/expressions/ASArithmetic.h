#pragma once

#include "engine/ASOperatorBases.h"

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

// The three additions differ only in their code.
AS_ARITHMETIC(Add, BinaryOperator, 15)

class ActionAdd : public Add {
    AS_NODE_CLASS(ActionAdd, Add)
};

class ActionAdd2 : public Add {
    AS_NODE_CLASS(ActionAdd2, Add)
};

class ActionStringAdd : public Add {
    AS_NODE_CLASS(ActionStringAdd, Add)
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
