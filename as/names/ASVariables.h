#pragma once

#include "as/engine/ASOperatorBases.h"

#include <cstdint>
#include <string>
#include <vector>

namespace AS {

class ActionFactory;
class FunctionCall;

// The target of an assignment (child 0).
class VariableReference : public UnaryOperator {
    AS_NODE_CLASS(VariableReference, UnaryOperator)
public:
    VariableReference() { SetPriority(26); }
    static VariableReference* From(ActionFactory& factory, Action* x);
    void OnWrite(StringStream& out) const override;
};

// target = value, with the target (child 0) a VariableReference.
class Assigment : public Action {
    AS_NODE_CLASS(Assigment, Action)
public:
    Assigment()
    {
        SetPriority(3);
        SetExpression(true);
        AddSlots(2);
    }
    // Places the assignment of `value` to `target` as a statement or on the stack,
    // folding the compiled forms of ++, -- and chained assignments.
    static void Make(Action* target, Action* value, Parser& parser, bool statement);
    static Assigment* MakeWithoutChecks(ActionFactory& factory, Action* target, Action* value);
    // Appends `node` to the statements, or pushes it.
    static void Place(Parser& parser, Action* node, bool statement);
    // The node inside the target reference; null when there is none.
    Action* GetTargetInner() const;

    void OnParse(Parser&) override {}
    void OnWrite(StringStream& out) const override;

private:
    static bool FindCrement(Action* target, Action* value, Parser& parser, bool statement);
    static bool FindSequentallyAssigment(Action* target, Action* value, Parser& parser, bool statement);
    static bool MakePostcrement(Action* eval, Parser& parser, bool increment);
    static bool MakePrecrement(Action* target, Assigment* assignment, Parser& parser, bool statement);
};

// A variable the decompiler introduces, written "__local" and its number.
class LocalVariable : public Action {
    AS_NODE_CLASS(LocalVariable, Action)
public:
    LocalVariable()
    {
        SetPriority(26);
        SetExpression(true);
    }
    // A new local numbered by the context's counter, declared with `value` in a
    // statement appended to the parser's statements.
    static LocalVariable* Create(Parser& parser, Action* value);
    void OnParse(Parser&) override {}
    void OnWrite(StringStream& out) const override;
    bool operator==(const Action& other) const override;

    std::int32_t m_Number = 0;
};

// The values of the stack from some point down, kept top first in an array (child 0,
// a local): the bottom item of a stack whose depth only the running script knows (an
// enumeration's names, a count computed then). A read takes the array's next element;
// past its end it gives undefined, as the player's empty stack does. The item itself
// stands for no value and prints nothing.
class SpilledValues : public Action {
    AS_NODE_CLASS(SpilledValues, Action)
public:
    SpilledValues() { AddSlots(1); }
    // Takes every value off the parser's stack, top first; those that may have an
    // effect are kept in locals first, in the order they were pushed. Values an
    // earlier spill left below them come as `remaining`, the rest of that array
    // (null when there are none).
    static std::vector<Action*> TakeStack(Parser& parser, Action*& remaining);
    // The statements that append `values` and then the `remaining` ones to `array`.
    static void Append(Parser& parser, LocalVariable* array, const std::vector<Action*>& values, Action* remaining);
    // Makes the parser's stack read on from `array`'s first element.
    static void ReadOnFrom(Parser& parser, LocalVariable* array);
    // object.method(arguments...), a call made here.
    static Action* Call(ActionFactory& factory, Action* object, const char* method, const std::vector<Action*>& arguments);
    // array[next], the element this item reads next.
    Action* Read(ActionFactory& factory) const;
    // The item that reads on after that element.
    SpilledValues* Rest(ActionFactory& factory) const;
    void OnParse(Parser&) override {}
    bool operator==(const Action& other) const override;

    std::uint32_t m_Next = 0;
};

// A declaration: "var" name (child 0) and, when child 1 is set, its value.
class DefineLocalBase : public BinaryAction {
    AS_NODE_CLASS(DefineLocalBase, BinaryAction)
public:
    // Names the declared variable bare and appends the declaration; a name no
    // identifier can write becomes a set( ) on the timeline, and in a function, where
    // no read reaches such a local, its value with the name in a comment.
    void OnParse(Parser& parser) override;
    void OnWrite(StringStream& out) const override;

private:
    bool m_Unnamed = false;
    // The declared name when the text renamed it (a local of a function whose name no
    // identifier can write but reads reach), for a comment.
    std::string m_RecordName;
};

// The name the text gives the variable `name` reaches when the function renamed it
// (Context::RenamedVariable), as a bare name; `name` itself otherwise.
Action* RenamedVariable(Parser& parser, Action* name);

class DefineLocal : public DefineLocalBase {
    AS_NODE_CLASS(DefineLocal, DefineLocalBase)
public:
    static DefineLocal* Create(ActionFactory& factory, Action* name, Action* value);
};

// DefineLocal: name and value from the stack.
class ActionDefineLocal : public DefineLocalBase {
    AS_NODE_CLASS(ActionDefineLocal, DefineLocalBase)
public:
    void OnParse(Parser& parser) override;
};

// DefineLocal2: a declaration without a value.
class ActionDefineLocal2 : public DefineLocalBase {
    AS_NODE_CLASS(ActionDefineLocal2, DefineLocalBase)
public:
    void OnParse(Parser& parser) override;
};

class ActionGetVariable : public Action {
    AS_NODE_CLASS(ActionGetVariable, Action)
public:
    void OnParse(Parser& parser) override;
};

// The statement set(name, value).
FunctionCall* MakeSetCall(ActionFactory& factory, Action* name, Action* value);

class ActionSetVariable : public Action {
    AS_NODE_CLASS(ActionSetVariable, Action)
public:
    // A name that is an identifier gets an assignment, any other a set( ) call.
    void OnParse(Parser& parser) override;
};

// left, right: made when a block of statements becomes one expression.
class Comma : public BinaryOperator {
    AS_NODE_CLASS(Comma, BinaryOperator)
public:
    Comma() { SetPriority(1); }
    void OnWrite(StringStream& out) const override;
};

} // namespace AS
