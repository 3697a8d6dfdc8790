/*
 * Builds negated or simplified forms of condition trees and joins statements into comma
 * expressions, making every new node from the factory it was given. Invert adds a "!" node only
 * when InvertWithSimplification finds no shorter form. Simplify and InvertWithSimplification call
 * each other, so a double negation reduces to its core. SimplifyConditional turns a conditional
 * whose condition repeats as one branch into && or ||. MayHaveEffect walks a tree looking for
 * calls, new objects, assignments, deletes and ++ or --.
 */
#include "as/expressions/ASExpressionConvertor.h"

#include "as/engine/ASFactory.h"
#include "as/expressions/ASCalls.h"
#include "as/expressions/ASComparisons.h"
#include "as/expressions/ASConstant.h"
#include "as/expressions/ASCrement.h"
#include "as/names/ASEval.h"
#include "as/names/ASMembers.h"
#include "as/names/ASVariables.h"
#include "as/statements/ASBlock.h"
#include "as/statements/ASConditional.h"
#include "as/statements/ASFunction.h"

namespace AS {
namespace {

// The second operand of a comma whose first operand equals `c`, else `x` itself.
Action* AfterRepeat(Action* c, Action* x)
{
    // For c ? (c, y) : c the true branch repeats c before y; stripping that repeat gives c && y
    // instead of c && (c, y).
    if (x != nullptr && x->Is(Comma::instanceOfRegistrator) && TestForEquality(c, x->GetChild(0)))
        return x->GetChild(1);
    return x;
}

} // namespace

bool MayHaveEffect(const Action* node)
{
    // A function literal returns false before its children are visited, so a call inside its body
    // does not count.
    if (node == nullptr || node->Is(FunctionDefinition::instanceOfRegistrator))
        return false;
    if (node->Is(FunctionCall::instanceOfRegistrator) || node->Is(New::instanceOfRegistrator) ||
        node->Is(Assigment::instanceOfRegistrator) || node->Is(Delete::instanceOfRegistrator) ||
        node->Is(Crement::instanceOfRegistrator))
        return true;
    // Otherwise the node has an effect when any child has one, found recursively; null children
    // return false.
    for (const Action* child : node->Children()) {
        if (MayHaveEffect(child))
            return true;
    }
    return false;
}

Action* ExpressionConvertor::InvertWithSimplification(Action* x)
{
    if (x == nullptr)
        return nullptr;
    // Simplifying the operand means !!a comes back as a itself, and !(a < b) can come back as a >=
    // b.
    if (x->Is(ActionLogicalNot::instanceOfRegistrator))
        return Simplify(x->GetChild(0));
    if (x->Is(Comparator::instanceOfRegistrator))
        return static_cast<Comparator*>(x)->CreateAntonym(m_Factory);
    // A compiler folds the test of while (true) to false: its inverse is the other
    // literal, not !false.
    if (x->Is(Constant::instanceOfRegistrator) && static_cast<const Constant*>(x)->Kind() == KIND_BOOLEAN) {
        ConstantValue value;
        value.m_Kind = KIND_BOOLEAN;
        // Only the boolean is flipped: a true (nonzero) literal gives false (0), and false gives
        // true (1).
        value.m_Small = static_cast<const Constant*>(x)->Value().m_Small != 0 ? 0 : 1;
        return Constant::FromValue(m_Factory, value);
    }
    // Null tells the caller that only a "!" node can express the negation.
    return nullptr;
}

Action* ExpressionConvertor::Invert(Action* x)
{
    if (Action* inverted = InvertWithSimplification(x))
        return inverted;
    auto* negation = m_Factory.Make<ActionLogicalNot>();
    negation->SetChild(0, x);
    return negation;
}

Action* ExpressionConvertor::Simplify(Action* x)
{
    if (x == nullptr)
        return nullptr;
    if (x->Is(ActionLogicalNot::instanceOfRegistrator)) {
        // !x stays exactly as it is when x has no inverse without a "!".
        Action* inverted = InvertWithSimplification(x->GetChild(0));
        return inverted != nullptr ? inverted : x;
    }
    if (x->Is(Conditional::instanceOfRegistrator))
        return SimplifyConditional(x);
    return x;
}

Action* ExpressionConvertor::SimplifyConditional(Action* x)
{
    // A chain's value when false is the rest of the chain, never its first condition.
    if (x->ChildCount() != 3)
        return x;
    Action* c = x->GetChild(0);
    Action* t = x->GetChild(1);
    Action* f = x->GetChild(2);
    // c ? t : c is c when c is false and t when it is true, which is c && t; likewise c ? c : f
    // below is c || f.
    if (TestForEquality(c, f))
        return LogicalAnd::Make(m_Factory, c, AfterRepeat(c, t));
    if (TestForEquality(c, t))
        return LogicalOr::Make(m_Factory, c, AfterRepeat(c, f));
    return x;
}

bool ExpressionConvertor::CanConvertBlockIntoExpression(const Block* block) const
{
    if (block == nullptr)
        return true;
    for (const Action* statement : block->Children()) {
        // A single null or non-expression statement is enough to refuse the conversion.
        if (statement == nullptr || !statement->IsExpression())
            return false;
    }
    return true;
}

Action* ExpressionConvertor::ConvertBlockIntoExpression(const Block* block)
{
    if (block == nullptr || block->ChildCount() == 0)
        return nullptr;
    Action* expression = block->GetChild(0);
    // Statements a, b, c fold from the left into ((a, b), c), so they are evaluated in their
    // original order.
    for (std::size_t i = 1; i < block->ChildCount(); ++i) {
        Action* comma = m_Factory.Make<Comma>();
        comma->SetChild(0, expression);
        comma->SetChild(1, block->GetChild(i));
        expression = comma;
    }
    return expression;
}

} // namespace AS
