#pragma once

#include "engine/ASOperatorBases.h"

namespace AS {

class ActionFactory;

// A comparison knows its opposite, so that a negated condition becomes the opposite
// comparison over the same operands instead of a "!".
class Comparator : public BinaryOperator {
    AS_NODE_CLASS(Comparator, BinaryOperator)
public:
    // The class id of the opposite comparison.
    virtual ActionCode GetAntonym() const = 0;
    // A new node of the opposite class over the same two operands.
    Action* CreateAntonym(ActionFactory& factory) const;
};

#define AS_COMPARISON(X, Base, priority)                                            \
    class X : public Base {                                                                        \
        AS_NODE_CLASS(X, Base)                                                                     \
    public:                                                                                        \
        X() { SetPriority(priority); }                                                             \
        ActionCode GetAntonym() const override;                                                    \
        void OnWrite(StringStream& out) const override;                                            \
    };

// Texts and opposites: < and >=, <= and >, == and !=, === and !==.
AS_COMPARISON(Less, Comparator, 13)
AS_COMPARISON(LessEquals, Comparator, 13)
AS_COMPARISON(Greater, Comparator, 13)
AS_COMPARISON(GreaterEquals, Comparator, 13)
AS_COMPARISON(Equals, Comparator, 10)
AS_COMPARISON(NotEquals, Comparator, 10)
AS_COMPARISON(StrictEquals, Equals, 10)
AS_COMPARISON(NotStrictEquals, NotEquals, 10)

#undef AS_COMPARISON

// The SWF comparison actions add nothing but their code.
#define AS_COMPARISON_ACTION(X, Base)                                                              \
    class X : public Base {                                                                        \
        AS_NODE_CLASS(X, Base)                                                                     \
    };

AS_COMPARISON_ACTION(ActionEquals, Equals)
AS_COMPARISON_ACTION(ActionLess, Less)
AS_COMPARISON_ACTION(ActionStringEquals, Equals)
AS_COMPARISON_ACTION(ActionStringLess, Less)
AS_COMPARISON_ACTION(ActionLess2, Less)
AS_COMPARISON_ACTION(ActionEquals2, Equals)
AS_COMPARISON_ACTION(ActionStrictEquals, StrictEquals)
AS_COMPARISON_ACTION(ActionGreater, Greater)
AS_COMPARISON_ACTION(ActionStringGreater, Greater)

#undef AS_COMPARISON_ACTION

// The short-circuit && and ||.
class Logical : public BinaryOperator {
    AS_NODE_CLASS(Logical, BinaryOperator)
public:
    Logical() { SetPriority(5); }
};

class LogicalAnd : public Logical {
    AS_NODE_CLASS(LogicalAnd, Logical)
public:
    LogicalAnd() { SetPriority(6); }
    static LogicalAnd* Make(ActionFactory& factory, Action* left, Action* right);
    void OnWrite(StringStream& out) const override;
};

class LogicalOr : public Logical {
    AS_NODE_CLASS(LogicalOr, Logical)
public:
    static LogicalOr* Make(ActionFactory& factory, Action* left, Action* right);
    void OnWrite(StringStream& out) const override;
};

// The SWF 4 And and Or, which evaluate both operands: 0 != a & 0 != b.
class FullCurcuitLogical : public BinaryOperator {
    AS_NODE_CLASS(FullCurcuitLogical, BinaryOperator)
public:
    // Pushes a bitwise operator of class `code` over the two tests against 0.
    static void MakeFullCurcuit(Parser& parser, ActionCode code);
};

class ActionLogicalAnd : public FullCurcuitLogical {
    AS_NODE_CLASS(ActionLogicalAnd, FullCurcuitLogical)
public:
    void OnParse(Parser& parser) override;
};

class ActionLogicalOr : public FullCurcuitLogical {
    AS_NODE_CLASS(ActionLogicalOr, FullCurcuitLogical)
public:
    void OnParse(Parser& parser) override;
};

// Not: a negated comparison becomes its opposite, a double negation disappears.
class ActionLogicalNot : public UnaryOperator {
    AS_NODE_CLASS(ActionLogicalNot, UnaryOperator)
public:
    ActionLogicalNot() { SetPriority(21); }
    void OnParse(Parser& parser) override;
    void OnWrite(StringStream& out) const override;
};

class ActionTypeOf : public UnaryOperator {
    AS_NODE_CLASS(ActionTypeOf, UnaryOperator)
public:
    ActionTypeOf() { SetPriority(17); }
    void OnWrite(StringStream& out) const override;
};

class ActionInstanceOf : public BinaryOperator {
    AS_NODE_CLASS(ActionInstanceOf, BinaryOperator)
public:
    ActionInstanceOf() { SetPriority(13); }
    void OnWrite(StringStream& out) const override;
};

// CastOp: replaced by the call of the type with the object.
class ActionCast : public BinaryAction {
    AS_NODE_CLASS(ActionCast, BinaryAction)
public:
    void OnParse(Parser& parser) override;
};

} // namespace AS
