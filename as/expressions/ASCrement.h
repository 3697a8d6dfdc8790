/*
 * Declares two families of nodes for adding or subtracting one, each picking its sign from
 * m_Increment. CrementAction and its two actions hold the plain value-plus-one form, and Crement,
 * with its prefix and postfix subclasses, holds the ++ and -- operators. The constructors give
 * each form its own priority: 15 for the plain form, 19 for prefix and 20 for postfix.
 */
#pragma once

#include "as/engine/ASOperatorBases.h"

namespace AS {

class ActionFactory;

// Increment and Decrement: the value plus or minus one, until an assignment rule
// turns them into ++ or --.
class CrementAction : public UnaryOperator {
    AS_NODE_CLASS(CrementAction, UnaryOperator)
public:
    // The plain form writes itself inside parentheses, as "(x + 1)", and priority 15 is what
    // surrounding operators weigh it by.
    CrementAction() { SetPriority(15); }
    void OnWrite(StringStream& out) const override;
    bool operator==(const Action& other) const override;

    bool m_Increment = true;
};

// The increment action keeps the default m_Increment of true.
class ActionIncrement : public CrementAction {
    AS_NODE_CLASS(ActionIncrement, CrementAction)
};

class ActionDecrement : public CrementAction {
    AS_NODE_CLASS(ActionDecrement, CrementAction)
public:
    // The decrement action differs only by clearing the flag, so writing and equality follow from
    // the flag alone.
    ActionDecrement() { m_Increment = false; }
};

// ++ or -- on a variable.
class Crement : public UnaryOperator {
    AS_NODE_CLASS(Crement, UnaryOperator)
public:
    // "--" or "++".
    const char* GetSign() const { return m_Increment ? "++" : "--"; }
    bool operator==(const Action& other) const override;

    bool m_Increment = true;

protected:
    // This template is protected; each subclass's public Make forwards its own type to it, so the
    // node gets the right class.
    template <class T>
    static T* Make(ActionFactory& factory, Action* operand, bool increment);
};

class PreCrement : public Crement {
    AS_NODE_CLASS(PreCrement, Crement)
public:
    PreCrement() { SetPriority(19); }
    static PreCrement* Make(ActionFactory& factory, Action* operand, bool increment);
    void OnWrite(StringStream& out) const override;
};

class PostCrement : public Crement {
    AS_NODE_CLASS(PostCrement, Crement)
public:
    PostCrement() { SetPriority(20); }
    static PostCrement* Make(ActionFactory& factory, Action* operand, bool increment);
    void OnWrite(StringStream& out) const override;
};

} // namespace AS
