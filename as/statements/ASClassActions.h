#pragma once

#include "as/engine/ASAction.h"

namespace AS {

// Extends: the subclass's prototype becomes an object whose __proto__ is the
// superclass's prototype, with hidden constructor and __constructor__ naming the
// superclass; the superclass's constructor does not run. Parsed, it is the statement
// Sub.prototype = {__proto__: Super.prototype, constructor: Super, __constructor__:
// Super}, followed by the ASSetPropFlags statement that hides the two names. Children:
// the subclass's prototype (a member access), the superclass, its prototype.
// A subclass given by an expression with an effect makes it an expression: the first
// argument of the ASSetPropFlags call.
class ActionExtends : public Action {
    AS_NODE_CLASS(ActionExtends, Action)
public:
    ActionExtends() { AddSlots(3); }
    void OnParse(Parser& parser) override;
    void OnWrite(StringStream& out) const override;
    // The subclass and the superclass as parsed.
    const Action* GetSubclass() const;
    const Action* GetSuperclass() const { return GetChild(1); }
};

// ImplementsOp: collects the class constructor (child 0) and its interfaces for the
// class rebuilding and leaves nothing on the stack. A plain script has no statement
// that gives a class its interfaces, which instanceof sees: it is written as a comment.
class ActionImplements : public Action {
    AS_NODE_CLASS(ActionImplements, Action)
public:
    ActionImplements() { AddSlots(1); }
    void OnParse(Parser& parser) override;
    void OnWrite(StringStream& out) const override;

    // The count of interfaces was computed when the script runs: child 1 is then the
    // array of those it took.
    bool m_CountComputed = false;

private:
    void TakeComputedCount(Parser& parser, Action* count);
    // Appends the node, with the warning a plain script gets.
    void AddComment(Parser& parser);
};

} // namespace AS
