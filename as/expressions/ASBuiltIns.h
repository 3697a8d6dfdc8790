#pragma once

#include "as/engine/ASAction.h"

#include <span>
#include <string>
#include <vector>

namespace AS {

class FunctionCall;

// An action that stands for a global function with a fixed number of arguments. It
// builds an ordinary call of its name; the arguments are collected per parse, never
// in the node, so the shared instances stay unchanged.
class BuiltInFunctionCall : public Action {
    AS_NODE_CLASS(BuiltInFunctionCall, Action)
public:
    // A call of the name without arguments, pushed.
    void OnParse(Parser& parser) override;

    // Set by the constructor of each concrete class.
    std::string m_Name;

protected:
    // The call of `name` with `arguments`, pushed on the stack.
    FunctionCall* PushCall(Parser& parser, const std::string& name, std::span<Action* const> arguments) const;
    // Moves the call on the stack top to the statements; a procedure's call is no
    // expression.
    static void MakeStatement(Parser& parser, bool expression);
};

class BIFunctionCall : public BuiltInFunctionCall {
    AS_NODE_CLASS(BIFunctionCall, BuiltInFunctionCall)
};

// One argument.
class UnaryBIFunctionCall : public BuiltInFunctionCall {
    AS_NODE_CLASS(UnaryBIFunctionCall, BuiltInFunctionCall)
public:
    void OnParse(Parser& parser) override;
};

// One argument, and a statement of its own.
class UnaryBIProcedureCall : public UnaryBIFunctionCall {
    AS_NODE_CLASS(UnaryBIProcedureCall, UnaryBIFunctionCall)
public:
    void OnParse(Parser& parser) override;
};

// Three arguments; the value pushed last is the last argument.
class TernaryBIFunctionCall : public BuiltInFunctionCall {
    AS_NODE_CLASS(TernaryBIFunctionCall, BuiltInFunctionCall)
public:
    void OnParse(Parser& parser) override;
};

class StringExtract : public TernaryBIFunctionCall {
    AS_NODE_CLASS(StringExtract, TernaryBIFunctionCall)
};

class TernaryBIProcedureCall : public TernaryBIFunctionCall {
    AS_NODE_CLASS(TernaryBIProcedureCall, TernaryBIFunctionCall)
public:
    void OnParse(Parser& parser) override;
};

// No argument of its own, and a statement.
class MovieControlAction : public BuiltInFunctionCall {
    AS_NODE_CLASS(MovieControlAction, BuiltInFunctionCall)
public:
    void OnParse(Parser& parser) override;
    // Code, children and name.
    bool operator==(const Action& other) const override;

protected:
    void MakeProcedure(Parser& parser, const std::string& name, const std::vector<Action*>& arguments) const;
};

#define AS_BUILT_IN(X, Base, name)                                                                 \
    class X : public Base {                                                                        \
        AS_NODE_CLASS(X, Base)                                                                     \
    public:                                                                                        \
        X() { m_Name = name; }                                                                     \
    };

AS_BUILT_IN(ActionGetTime, BIFunctionCall, "getTimer")
AS_BUILT_IN(ActionStringLength, UnaryBIFunctionCall, "length")
AS_BUILT_IN(ActionToInteger, UnaryBIFunctionCall, "int")
AS_BUILT_IN(ActionRandom, UnaryBIFunctionCall, "random")
AS_BUILT_IN(ActionMbStringLength, UnaryBIFunctionCall, "mblength")
AS_BUILT_IN(ActionCharToAscii, UnaryBIFunctionCall, "ord")
AS_BUILT_IN(ActionAsciiToChar, UnaryBIFunctionCall, "chr")
AS_BUILT_IN(ActionMbCharToAscii, UnaryBIFunctionCall, "mbord")
AS_BUILT_IN(ActionMbAsciiToChar, UnaryBIFunctionCall, "mbchr")
AS_BUILT_IN(ActionTargetPath, UnaryBIFunctionCall, "targetPath")
AS_BUILT_IN(ActionToNumber, UnaryBIFunctionCall, "Number")
AS_BUILT_IN(ActionToString, UnaryBIFunctionCall, "String")
AS_BUILT_IN(ActionRemoveSprite, UnaryBIProcedureCall, "removeMovieClip")
AS_BUILT_IN(ActionTrace, UnaryBIProcedureCall, "trace")
AS_BUILT_IN(ActionCall, UnaryBIProcedureCall, "call")
AS_BUILT_IN(ActionStringExtract, StringExtract, "substring")
AS_BUILT_IN(ActionMbStringExtract, StringExtract, "mbsubstring")
AS_BUILT_IN(ActionCloneSprite, TernaryBIProcedureCall, "duplicateMovieClip")
AS_BUILT_IN(ActionEndDrag, MovieControlAction, "stopDrag")

#undef AS_BUILT_IN

// startDrag(target, lock) or, with a true constrain value, startDrag(target, lock,
// left, top, right, bottom); a constrain value computed when it runs chooses between
// the two with ?:.
class ActionStartDrag : public MovieControlAction {
    AS_NODE_CLASS(ActionStartDrag, MovieControlAction)
public:
    ActionStartDrag() { m_Name = "startDrag"; }
    void OnParse(Parser& parser) override;
};

} // namespace AS
