/*
 * Gives each arithmetic and bitwise operator node the text written between its two operands. Each
 * text carries its own spaces, and all use STRICT_RIGHT.
 */
#include "expressions/ASArithmetic.h"

namespace AS {

#define AS_OPERATOR_TEXT(X, text)                                                                  \
    void X::OnWrite(StringStream& out) const { Write(out, text, STRICT_RIGHT); }

// Add is the only addition that defines OnWrite; ActionAdd, ActionAdd2 and ActionStringAdd derive
// from it and write the same " + ".
AS_OPERATOR_TEXT(Add, " + ")
AS_OPERATOR_TEXT(ActionSubtract, " - ")
AS_OPERATOR_TEXT(ActionMultiply, " * ")
AS_OPERATOR_TEXT(ActionDivide, " / ")
AS_OPERATOR_TEXT(ActionModulo, " % ")
AS_OPERATOR_TEXT(ActionBitAnd, " & ")
AS_OPERATOR_TEXT(ActionBitOr, " | ")
AS_OPERATOR_TEXT(ActionBitXor, " ^ ")
AS_OPERATOR_TEXT(ActionBitLShift, " << ")
AS_OPERATOR_TEXT(ActionBitRShift, " >> ")
AS_OPERATOR_TEXT(ActionBitURShift, " >>> ")

#undef AS_OPERATOR_TEXT

} // namespace AS
