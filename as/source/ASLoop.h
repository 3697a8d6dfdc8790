#pragma once

#include "ASOperatorBases.h"

#include <cstddef>

namespace AS {

class Context;
class SourceList;

class Loop : public Action {
    AS_NODE_CLASS(Loop, Action)
public:
    Loop() { AddSlots(2); }
    void OnParse(Parser&) override {}
};

// condition, body.
class WhileLoop : public Loop {
    AS_NODE_CLASS(WhileLoop, Loop)
};

// condition, body.
class DoWhileLoop : public Loop {
    AS_NODE_CLASS(DoWhileLoop, Loop)
};

// initialisation, condition, step, body.
class ForLoop : public Loop {
    AS_NODE_CLASS(ForLoop, Loop)
public:
    ForLoop() { AddSlots(2); }
};

// variable, object, body.
class ForInLoop : public Loop {
    AS_NODE_CLASS(ForInLoop, Loop)
public:
    ForInLoop() { AddSlots(1); }
};

class Break : public Action {
    AS_NODE_CLASS(Break, Action)
public:
    void OnParse(Parser& parser) override;
    void OnWrite(StringStream& out) const override;
};

class Continue : public Action {
    AS_NODE_CLASS(Continue, Action)
public:
    void OnParse(Parser& parser) override;
    void OnWrite(StringStream& out) const override;
};

// Enumerate: pushes the property names of an object (child 0) for a for-in loop.
class Enumerate : public UnaryAction {
    AS_NODE_CLASS(Enumerate, UnaryAction)
public:
    Enumerate() { SetExpression(true); }
    void OnParse(Parser& parser) override;
};

// Enumerate of a variable name.
class ActionEnumerate : public Enumerate {
    AS_NODE_CLASS(ActionEnumerate, Enumerate)
public:
    void OnParse(Parser& parser) override;
};

// Enumerate2 of an object value.
class ActionEnumerate2 : public Enumerate {
    AS_NODE_CLASS(ActionEnumerate2, Enumerate)
};

// Rebuilds loops from the backward jumps to a label.
class LoopParser {
public:
    explicit LoopParser(Context& context) : m_Context(context) {}
    // The loop of the nodes from `first` (the label) up to, not including, `end`.
    Action* Parse(Parser& parser, std::size_t first, std::size_t end);
    Action* ParseForInLoop(Action* enumerate, Parser& parser, std::size_t first, std::size_t end);

private:
    Context& m_Context;
};

} // namespace AS
