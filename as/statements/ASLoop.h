#pragma once

#include "as/engine/ASOperatorBases.h"
#include "as/engine/ASSourceList.h"

#include <cstddef>
#include <vector>

namespace AS {

class ActionFactory;
class Block;
class Context;

class Loop : public Action {
    AS_NODE_CLASS(Loop, Action)
public:
    Loop() { AddSlots(2); }
    void OnParse(Parser&) override {}
};

// while (condition) body: children condition, body.
class WhileLoop : public Loop {
    AS_NODE_CLASS(WhileLoop, Loop)
public:
    static WhileLoop* Make(ActionFactory& factory, Action* condition, Block* body);
    void OnWrite(StringStream& out) const override;
};

// do body while (condition): children condition, body.
class DoWhileLoop : public Loop {
    AS_NODE_CLASS(DoWhileLoop, Loop)
public:
    static DoWhileLoop* Make(ActionFactory& factory, Action* condition, Block* body);
    void OnWrite(StringStream& out) const override;
};

// for (initialisation; condition; step) body; each part may be missing, so an
// endless loop prints "for (;;)".
class ForLoop : public Loop {
    AS_NODE_CLASS(ForLoop, Loop)
public:
    ForLoop() { AddSlots(2); }
    void OnWrite(StringStream& out) const override;
};

// for (variable in object) body.
class ForInLoop : public Loop {
    AS_NODE_CLASS(ForInLoop, Loop)
public:
    ForInLoop() { AddSlots(1); }
    static ForInLoop* Make(ActionFactory& factory, Action* variable, Action* object, Block* body);
    void OnWrite(StringStream& out) const override;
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
// Outside one, no expression gives those names: the end marker the player pushes,
// undefined, is pushed, and above it the node itself, which prints as undefined with
// a comment naming the enumeration.
class Enumerate : public UnaryAction {
    AS_NODE_CLASS(Enumerate, UnaryAction)
public:
    Enumerate()
    {
        SetPriority(26);
        SetExpression(true);
    }
    void OnParse(Parser& parser) override;
    void OnWrite(StringStream& out) const override;

private:
    void KeepNames(Parser& parser);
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

// Rebuilds loops from the backward jumps to a label. Lives for one loop.
class LoopParser {
public:
    explicit LoopParser(Context& context);
    // The loop of the nodes from `first` (the label) up to, not including, `end`;
    // null for the loop that only empties the stack of what an enumeration left on
    // it, which says nothing in source.
    Action* Parse(Parser& parser, std::size_t first, std::size_t end);
    // The for-in loop over what `enumerate` pushes; null, with a warning, for a body
    // of another shape.
    Action* ParseForInLoop(Action* enumerate, Parser& parser, std::size_t first, std::size_t end);

private:
    // Copies the nodes into m_Body, the loop start unwrapped from its label; jumps
    // back to the start or before it become continue, jumps to the end or past it
    // break, but for those in the body of a function, which stay the function's.
    void Copy(const SourceList& source, std::size_t first, std::size_t end);
    Action* AddControlFlowAction(const Action* jump, bool toStart);
    // Parses m_Body with the outer parser's stack and registers.
    std::vector<Action*> ParseBody(Parser& parser);
    // The same for a loop's body, whose values left on the stack every round makes
    // anew (KeepRoundValues).
    std::vector<Action*> ParseLoopBody(Parser& parser);
    // Whether the values a round of the body left above `base` can be kept across the
    // rounds: those it kept in an array of its own, when the parse saw it made.
    static bool FollowsRounds(const Parser& inner, std::size_t base);
    // The values a round of the body left above `base` go to the front of an array
    // where the round made them, below them those the code before the loop left; the
    // code after the loop reads the array as its stack.
    void KeepRoundValues(Parser& outer, Parser& inner, std::size_t base);
    // The jump back that closes every loop says nothing; a body that does not end
    // with one leaves the loop after its last statement.
    void FixLoop(std::vector<Action*>& body);
    Action* ParseAsWhile(std::vector<Action*>& body);
    Action* ParseAsDoWhile(std::vector<Action*>& body);
    Action* ParseAsInfinityLoop(std::vector<Action*>& body);
    // An early continue under a condition becomes an if around the rest of the body.
    void NormalizeContinues(std::vector<Action*>& body);
    Action* FixForInLoop(std::vector<Action*>& body);
    Block* MakeBlock(const std::vector<Action*>& statements);
    bool IsEnumerationDrain(const SourceList& source, std::size_t first, std::size_t end) const;

    Context& m_Context;
    SourceList m_Body;
};

} // namespace AS
