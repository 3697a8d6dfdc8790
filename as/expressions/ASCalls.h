#pragma once

#include "as/engine/ASOperatorBases.h"

#include <cstddef>
#include <vector>

namespace AS {

class ActionFactory;
class FunctionCall;

// Actions that take a count and then that many values from the stack.
class StackCall : public Action {
    AS_NODE_CLASS(StackCall, Action)
public:
    // Pops the count and count * factor values, the first popped first. A count that
    // is not a literal takes nothing (DropComputedCount); a negative count takes nothing, and a count beyond what the
    // stack holds is capped there after the warning "Stack underflow.".
    static std::vector<Action*> GetStackArgs(Parser& parser, std::size_t factor);
    // No text takes a number of values known only when the script runs: such a count
    // takes none, so that the rest of the script still prints, the values staying
    // where they were pushed. Warns, and keeps the count as a statement when it may
    // have an effect.
    static void DropComputedCount(Parser& parser, Action* count);
    // For the array and object literals: when the count on the stack is one the player
    // refuses (a number below 0, past the 32-bit range, or more values than the stack
    // holds), pops it, pushes undefined, as the player does, and warns; false for any
    // other count, which stays on the stack.
    static bool RefuseLiteralCount(Parser& parser, std::size_t factor);
    // The call of `callee` with the arguments from the stack.
    static FunctionCall* MakeFunctionCall(Parser& parser, Action* callee);
};

class ActionCallFunction : public StackCall {
    AS_NODE_CLASS(ActionCallFunction, StackCall)
public:
    void OnParse(Parser& parser) override;
};

class ActionNewObject : public StackCall {
    AS_NODE_CLASS(ActionNewObject, StackCall)
public:
    void OnParse(Parser& parser) override;
};

// An array literal; its children are the elements.
class ActionInitArray : public StackCall {
    AS_NODE_CLASS(ActionInitArray, StackCall)
public:
    ActionInitArray()
    {
        SetPriority(26);
        SetExpression(true);
    }
    void OnParse(Parser& parser) override;
    void OnWrite(StringStream& out) const override;
};

// An object literal; its children are value, name, value, name ... as popped.
class ActionInitObject : public StackCall {
    AS_NODE_CLASS(ActionInitObject, StackCall)
public:
    ActionInitObject()
    {
        SetPriority(26);
        SetExpression(true);
    }
    void OnParse(Parser& parser) override;
    // False, and the stack as the player leaves it, for a count it refuses.
    bool ReadFromStack(Parser& parser);
    // The pairs from the last popped to the first; a key that is no plain name or
    // unsigned number is quoted.
    void OnWrite(StringStream& out) const override;

private:
    static void WriteKey(StringStream& out, const Action* name);
};

// The method calls: method name, object, count and arguments from the stack.
class MethodCallAcion : public StackCall {
    AS_NODE_CLASS(MethodCallAcion, StackCall)
public:
    // An empty or undefined method name calls the object itself.
    static FunctionCall* MakeMethodCall(Parser& parser);
};

class ActionCallMethod : public MethodCallAcion {
    AS_NODE_CLASS(ActionCallMethod, MethodCallAcion)
public:
    void OnParse(Parser& parser) override;
};

class ActionNewMethod : public MethodCallAcion {
    AS_NODE_CLASS(ActionNewMethod, MethodCallAcion)
public:
    void OnParse(Parser& parser) override;
};

// new and the call it constructs (child 0).
class New : public UnaryAction {
    AS_NODE_CLASS(New, UnaryAction)
public:
    New()
    {
        SetPriority(18);
        SetExpression(true);
    }
    static New* Make(ActionFactory& factory, Action* call);
    void OnWrite(StringStream& out) const override;
};

} // namespace AS
