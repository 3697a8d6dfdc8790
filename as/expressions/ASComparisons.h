#pragma once

#include "as/engine/ASOperatorBases.h"
#include "as/expressions/ASArithmetic.h"

#include <cstdint>
#include <string_view>

namespace AS {

class ActionFactory;

// A comparison knows its opposite, so that a negated condition becomes the opposite
// comparison over the same operands instead of a "!".
class Comparator : public BinaryOperator {
    AS_NODE_CLASS(Comparator, BinaryOperator)
public:
    // The class id of the opposite comparison.
    virtual ActionCode GetAntonym() const = 0;
    // A new node of the opposite class over the same two operands, in the same form.
    Action* CreateAntonym(ActionFactory& factory) const;
    bool operator==(const Action& other) const override;
    // Whether the value is always true or false (a relation between numbers may be
    // undefined).
    bool IsBooleanValued() const;

    OperatorForm m_Form = OperatorForm::Plain;

protected:
    enum NumberFormFlags : std::uint8_t {
        // The relation of two numbers may be undefined (< and >): the number form
        // makes it a truth value, as the version-4 action gives.
        NUMBERS_TRUTH = 1,
        // The version-4 equality converts its right operand first: when both may run
        // code to convert, the number form names them in that order.
        NUMBERS_RIGHT_FIRST = 2,
    };
    // `symbol` in the plain form, `word` in the word form.
    void WriteComparison(StringStream& out, std::string_view symbol, std::string_view word,
                         std::uint8_t numberFlags) const
    {
        if (m_Form == OperatorForm::Plain)
            Write(out, symbol, STRICT_RIGHT);
        else if (m_Form == OperatorForm::Word)
            Write(out, word, STRICT_RIGHT);
        else
            WriteNumbers(out, symbol, numberFlags);
    }

private:
    void WriteNumbers(StringStream& out, std::string_view symbol, std::uint8_t numberFlags) const;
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

AS_COMPARISON_ACTION(ActionLess2, Less)
AS_COMPARISON_ACTION(ActionEquals2, Equals)
AS_COMPARISON_ACTION(ActionStrictEquals, StrictEquals)
AS_COMPARISON_ACTION(ActionGreater, Greater)

#undef AS_COMPARISON_ACTION

// The comparisons of strings: eq, lt, gt in every version.
#define AS_STRING_COMPARISON_ACTION(X, Base)                                                       \
    class X : public Base {                                                                        \
        AS_NODE_CLASS(X, Base)                                                                     \
    public:                                                                                        \
        X() { m_Form = OperatorForm::Word; }                                                       \
    };

AS_STRING_COMPARISON_ACTION(ActionStringEquals, Equals)
AS_STRING_COMPARISON_ACTION(ActionStringLess, Less)
AS_STRING_COMPARISON_ACTION(ActionStringGreater, Greater)

#undef AS_STRING_COMPARISON_ACTION

// The version-4 comparisons of numbers: == and < in a movie of that version; in a
// later one those operators compare otherwise, so the numbers are compared.
#define AS_NUMBER_COMPARISON_ACTION(X, Base)                                                       \
    class X : public Base {                                                                        \
        AS_NODE_CLASS(X, Base)                                                                     \
    public:                                                                                        \
        void OnParse(Parser& parser) override;                                                     \
    };

AS_NUMBER_COMPARISON_ACTION(ActionEquals, Equals)
AS_NUMBER_COMPARISON_ACTION(ActionLess, Less)

#undef AS_NUMBER_COMPARISON_ACTION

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

// The SWF 4 And and Or: the truth of both operands, both always evaluated, as a
// truth value. A version-4 movie writes them "and" and "or"; later ones have no such
// operator, so Boolean(a) && Boolean(b), or, when the right operand has an effect
// that must not be skipped, Boolean(Boolean(a) & Boolean(b)).
class FullCurcuitLogical : public BinaryOperator {
    AS_NODE_CLASS(FullCurcuitLogical, BinaryOperator)
public:
    // Takes both operands and chooses the form for the movie's version.
    void MakeFullCurcuit(Parser& parser);
    void OnParse(Parser& parser) override { MakeFullCurcuit(parser); }
    void OnWrite(StringStream& out) const override;
    bool operator==(const Action& other) const override;

    // Whether the value is always true or false.
    static bool IsBooleanValued(const Action* node);

protected:
    // "and" or "or"; "&&" or "||"; "&" or "|".
    virtual std::string_view Words() const = 0;
    virtual std::string_view Symbol() const = 0;
    virtual std::string_view BitwiseSymbol() const = 0;
    virtual Priority BitwisePriority() const = 0;

private:
    enum class Form : std::uint8_t { Words, Short, Bitwise };
    Form m_Form = Form::Short;
};

class ActionLogicalAnd : public FullCurcuitLogical {
    AS_NODE_CLASS(ActionLogicalAnd, FullCurcuitLogical)
public:
    ActionLogicalAnd() { SetPriority(6); }

protected:
    std::string_view Words() const override { return " and "; }
    std::string_view Symbol() const override { return " && "; }
    std::string_view BitwiseSymbol() const override { return " & "; }
    Priority BitwisePriority() const override { return 9; }
};

class ActionLogicalOr : public FullCurcuitLogical {
    AS_NODE_CLASS(ActionLogicalOr, FullCurcuitLogical)
public:
    ActionLogicalOr() { SetPriority(5); }

protected:
    std::string_view Words() const override { return " or "; }
    std::string_view Symbol() const override { return " || "; }
    std::string_view BitwiseSymbol() const override { return " | "; }
    Priority BitwisePriority() const override { return 7; }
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
