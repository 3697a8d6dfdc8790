#pragma once

#include "as/engine/ASAction.h"
#include "as/engine/ASParser.h"
#include "as/engine/ASStack.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace AS {

class ActionFactory;
class Block;
class Context;
class SourceList;

// if (condition) then-block else else-block (children 0 to 2; blocks may be null).
// An else-if chain is one node of several links, each a condition and its block:
// the first link in children 0 and 1, the final else-block in child 2, and the
// further links after it, from the last to the second, so that a link goes in
// front in constant time. However long, a chain is no taller than its tallest link.
class IfThenElse : public Action {
    AS_NODE_CLASS(IfThenElse, Action)
public:
    IfThenElse() { AddSlots(3); }
    static IfThenElse* Make(ActionFactory& factory, Action* condition, Block* then, Block* otherwise);
    // `node` with an else-block that holds nothing but an if (which "else if"
    // continues) joined into that if as its first link; `node` itself otherwise.
    static IfThenElse* JoinChain(IfThenElse* node);

    // The first link's condition and block, and the final else-block.
    Action* GetCondition() const { return GetChild(0); }
    Block* GetThen() const;
    Block* GetElse() const;
    std::size_t LinkCount() const { return 1 + (ChildCount() - 3) / 2; }
    Action* GetLinkCondition(std::size_t link) const { return GetChild(LinkSlot(link)); }
    Block* GetLinkBlock(std::size_t link) const;

    void OnParse(Parser&) override {}
    // An else-block that holds nothing but another if continues the chain as
    // "else if".
    void OnWrite(StringStream& out) const override;

private:
    std::size_t LinkSlot(std::size_t link) const { return link == 0 ? 0 : 3 + 2 * (LinkCount() - 1 - link); }
    // A then-block before an else keeps its braces when it ends in an if without one.
    void WriteBranch(StringStream& out, const Block* block, bool elseFollows) const;
};

// condition ? value when true : value when false. A chain c1 ? a : c2 ? b : ... z
// is one node of several links laid out as an else-if chain's: the first link in
// children 0 and 1, the final value in child 2, and the further links after it,
// from the last to the second. However long, a chain is no taller than its parts.
class Conditional : public Action {
    AS_NODE_CLASS(Conditional, Action)
public:
    Conditional()
    {
        SetPriority(4);
        SetExpression(true);
        AddSlots(3);
    }
    // `node` with its value when false joined into it as the further links when that
    // value is a chain that only `node` refers to; `node` itself otherwise.
    static Conditional* JoinChain(Conditional* node);
    std::size_t LinkCount() const { return 1 + (ChildCount() - 3) / 2; }

    void OnParse(Parser&) override {}
    // Each part in parentheses when it binds no tighter than the conditional, so each
    // further link too, as the value when false of the one before.
    void OnWrite(StringStream& out) const override;

    // Made last in a branch that ends where the if around it ends: only the stack of
    // that branch refers to it, and the if around it may take it over.
    bool m_Unshared = false;

private:
    std::size_t LinkSlot(std::size_t link) const { return link == 0 ? 0 : 3 + 2 * (LinkCount() - 1 - link); }
};

// A conditional jump out of a loop or a function: if (condition) break, continue or
// return (child 0). It never survives parsing.
class ConditionalStatement : public Action {
    AS_NODE_CLASS(ConditionalStatement, Action)
public:
    ConditionalStatement() { AddSlots(1); }
    static ConditionalStatement* Create(ActionFactory& factory, Action* statement);
    void OnParse(Parser& parser) override;
};

enum : int {
    CHECK_BREAK = 1,
    CHECK_CONTINUE = 2,
    CHECK_RETURN = 4,
};

// The statement of an if without else whose then-block is exactly one break,
// continue or return, as far as `mask` accepts that kind; null otherwise.
Action* CheckIfStatement(Action* node, int mask);

// Guards (an if holding only a return or a continue) that one block may turn into
// ifs on the opposite condition around the statements after each. Every one nests
// the rest a level deeper: a block with more keeps its guards as written, flat.
constexpr std::size_t kMaxTurnedGuards = 64;

// Turns each guard that `isGuard` accepts, from the last up, into an if on the opposite
// condition around the statements after it; leaves the block as written when it holds
// more than kMaxTurnedGuards guards.
void TurnGuards(ActionFactory& factory, std::vector<Action*>& statements, bool (*isGuard)(Action*));

// Rebuilds an if statement or a conditional expression from a forward If.
class IfParser {
public:
    explicit IfParser(Context& context);
    ~IfParser();
    IfParser(const IfParser&) = delete;
    IfParser& operator=(const IfParser&) = delete;

    // Consumes the If at the parser's index and both branches up to where they meet.
    void Parse(Parser& parser);
    // Releases empty blocks of an if that stays as it is otherwise: an if without a
    // then-block takes its else-block on the opposite condition; an if without
    // blocks is its condition alone.
    static Action* Tidy(ActionFactory& factory, IfThenElse* node);

private:
    // The indices of a branch, as flags over the span from the lowest to the
    // highest index set, so that a set costs no more than the code it spans.
    class IndexSet {
    public:
        IndexSet() = default;
        explicit IndexSet(std::size_t first) : m_First(first) {}
        bool Has(std::size_t i) const { return Get(i) != 0; }
        char Get(std::size_t i) const { return i >= m_First && i - m_First < m_In.size() ? m_In[i - m_First] : 0; }
        void Set(std::size_t i, bool in) { Put(i, in ? 1 : 0); }
        // Holds `i` with a mark of its own, not 0; 0 drops it.
        void Put(std::size_t i, char mark)
        {
            // Walks mark every index twice, nearly always inside the span they cover.
            if (i >= m_First && i - m_First < m_In.size())
                m_In[i - m_First] = mark;
            else
                PutOutside(i, mark);
        }
        // The first and one past the last index held; equal when none is.
        std::size_t Begin() const;
        std::size_t End() const;

    private:
        void PutOutside(std::size_t i, char mark);

        std::size_t m_First = 0;
        std::vector<char> m_In;
    };

    // The first index at which control from both outcomes of the If at `index` meets.
    std::size_t FindSentiel(const SourceList& list, std::size_t index) const;
    // The indices a branch from `from` runs through before `to`.
    IndexSet MakeBranch(const SourceList& list, std::size_t from, std::size_t to) const;
    // The nodes of one branch; a node the other branch also runs through is copied,
    // so that no node is parsed twice. Past the script's bound on copies
    // (Context::m_CopiesLeft) the script is refused: a way without its code would
    // read as not running it.
    std::unique_ptr<SourceList> BranchList(const IndexSet& set, const IndexSet& other) const;
    // The steps of one If: the sentinel, the condition and the fall-through
    // branch's indices; then each branch parsed on up to an if that ends where
    // the branch does, whose parser Step returns (it runs before this one goes
    // on), or to its end; then the join.
    // What holds of the rest of a list from each index on, from `first` on: whether
    // every node goes on to the next (the Ifs too), so that a branch from there runs
    // through every node to the end; the lowest index a jump from there reaches; the
    // lowest index of a jump to a label from there; whether a Jump from there goes
    // back. Read once for ifs nested at the end of one another, each of whose false
    // branches runs to the end of the list; the parse of the list later only moves
    // jumps to the ends of branches and drops labels' jumps from outside, which makes
    // none of these hold where it did not.
    struct Rest {
        Rest(const SourceList& list, std::size_t first);
        const SourceList* list;
        std::size_t first;
        std::vector<char> goesOn;
        std::vector<std::int64_t> lowestTarget;
        std::vector<std::int64_t> lowestSource;
        std::vector<char> jumpsBack;
    };
    // What the code of a branch's list is known to be from where its parse starts:
    // whether every node there but the Nops is one the branch reaches; whether no
    // path through it ends at a jump back; and a range of Nops that stand for the
    // case a switch's If before jumped to.
    struct Branch {
        std::size_t start = 0;
        bool reached = false;
        bool noJumpBack = false;
        std::size_t holesBegin = 0;
        std::size_t holesEnd = 0;
        // The facts of the rest of the branch's list, when they were read.
        const Rest* rest = nullptr;
    };
    void Open(Parser& parser, std::size_t sentinel);
    std::unique_ptr<IfParser> Step();
    void StartTrueBranch();
    void StartFalseBranch();
    std::unique_ptr<IfParser> ParseOn(Parser& branch, const Branch& known);
    bool ContinuesInPlace(const SourceList& list, const Branch& known, std::size_t at) const;
    // The end of the case that the If at `at` of a switch jumps to, when the rest
    // of the switch can go on in `list` itself; 0 otherwise.
    std::size_t CaseOfSwitch(const SourceList& list, const Branch& known, std::size_t at);
    static bool HasJumpBack(const SourceList& list);
    // a || b and a && b (see ShortCircuitStart): the If's parse takes what the
    // PushDuplicate left for it. When the code the If falls through to is b as b reads
    // on its own, b is parsed once, there, and the operator is made of it if it leaves
    // one value and no statement; otherwise b is tried on its own first.
    bool TakeShortCircuit();
    // An If that jumps to the end of its list, whose false branch runs through every
    // node to there: the branch is read from the facts of the list's rest rather than
    // walked, and where it reads as a list of its own would, parsed where it lies.
    bool FalseBranchRunsToEnd();
    bool OperandIsFalseBranch() const;
    void TryShortCircuitAlone();
    // Whether the Pop after the If is left out of the false branch, which then starts with b.
    bool DropsPop() const;
    bool MakeShortCircuit();
    void PlaceShortCircuit(const ShortCircuitStart& start, Action* right);
    IfThenElse* MakeIfThenElse(Action* condition);
    bool CanParseAsExpression(IfThenElse* node);
    bool TakeValueOfTrailingPop(IfThenElse* node);
    bool CanConvertIntoExpression(const IfThenElse* node) const;
    Action* ConvertIntoExpression(IfThenElse* node);
    Action* Simplify(IfThenElse* node);
    void JoinBranches(Action* condition);

    Context& m_Context;
    Parser* m_Parser = nullptr;
    std::unique_ptr<SourceList> m_TrueList;
    std::unique_ptr<SourceList> m_FalseList;
    std::unique_ptr<Stack> m_TrueStack;
    std::unique_ptr<Parser> m_TrueParser;
    std::unique_ptr<Parser> m_FalseParser;
    Block* m_TrueBlock = nullptr;
    Block* m_FalseBlock = nullptr;
    // The If's index, its bounded target, and the bounds of the branches: after the
    // If, before the sentinel.
    std::size_t m_Index = 0;
    std::size_t m_Target = 0;
    std::size_t m_First = 0;
    std::size_t m_Sentinel = 0;
    Action* m_Condition = nullptr;
    IndexSet m_FalseSet;
    enum class Phase { START, TRUE_BRANCH, FALSE_BRANCH, DONE };
    Phase m_Phase = Phase::START;
    // Parsed after an if whose branch it ends: that branch's parser is m_Parser.
    bool m_Linked = false;
    // The true branch goes on in m_Parser's list from the target; or the false
    // branch goes on there after the If, with the case the If jumps to (up to
    // m_CaseEnd) made Nops.
    bool m_InPlace = false;
    bool m_FalseInPlace = false;
    std::size_t m_CaseEnd = 0;
    // What m_Parser's list is known to be, and each branch's.
    Branch m_Known;
    Branch m_TrueKnown;
    Branch m_FalseKnown;
    // The true branch's indices in m_Parser's list, when the false branch runs
    // through none of them.
    std::size_t m_TrueBegin = 0;
    std::size_t m_TrueEnd = 0;
    // A branch waits for the parse of an if that ends it.
    bool m_Suspended = false;
    // What the PushDuplicate before a short-circuit shape left, while b may still
    // make the operator; and the copy of the value that the Pop drops when it runs in
    // the false branch.
    std::optional<ShortCircuitStart> m_ShortCircuit;
    Action* m_DroppedCopy = nullptr;
    // The false branch runs to the end of the list (FalseBranchRunsToEnd): the false
    // set is not made unless the branch is read in a list of its own.
    bool m_FalseToEnd = false;
    const Rest* m_Rest = nullptr;
    std::unique_ptr<Rest> m_OwnRest;
};

} // namespace AS
