#pragma once

namespace AS {

class Action;
class ActionFactory;
class Block;

// Whether evaluating the expression may do more than give its value: a call, a new
// object, an assignment, a deletion, an increment. Function literals do nothing
// until called.
bool MayHaveEffect(const Action* node);

// Negation and simplification of conditions, shared by the Not action and the
// control-flow parsers.
class ExpressionConvertor {
public:
    explicit ExpressionConvertor(ActionFactory& factory) : m_Factory(factory) {}

    // The negation without a "!": a negation's operand (simplified) or a comparison's
    // opposite; null when neither applies.
    Action* InvertWithSimplification(Action* x);
    // The negation, with a "!" when nothing simpler exists.
    Action* Invert(Action* x);
    // Double negations and negated comparisons disappear; c ? t : c and c ? c : f
    // become && and ||.
    Action* Simplify(Action* x);
    Action* SimplifyConditional(Action* x);
    // Whether every statement of the block is an expression (an empty block is).
    bool CanConvertBlockIntoExpression(const Block* block) const;
    // The statements as one expression: null for none, the statement for one, else
    // comma expressions folded from the left.
    Action* ConvertBlockIntoExpression(const Block* block);

private:
    ActionFactory& m_Factory;
};

} // namespace AS
