#pragma once

#include "as/entry/ASKnownValues.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace AS {

class Context;
class SourceList;

// The constant pools the player may have in force at each step of a script, along the
// ways it runs it: each step's, in the pool of the ConstantPool last run on the way
// there. The ways follow the branches and blocks of the script whose targets are
// placed; an exception may leave a try or catch block at any of its steps, and the pool
// in force there goes with it to the catch or finally block that takes it, or out to
// the blocks of the try statement around; a function's body starts with the pool in
// force where the function is defined, and the pools it sets stay in it; a branch into
// its body from outside runs the body's bytes in place, on past its end and wherever its
// branches go, so that a body entered so lies in the code around it as well, as does a
// body that runs on past the end of the block around it, which a call runs whole. A with block
// and a catch block run with a pool of their own: one set inside holds until the block
// is left, by its end, a branch or an exception, and then the pool in force before the
// block holds again. A step no way reaches is one the player never runs.
//
// The ways follow the numbers and booleans the player computes from literals alone
// (see KnownStack): an If whose condition is so known on every way to it takes only
// the way the player takes. A value the flow does not know, ways that bring different
// ones, and a budget spent keep both ways.
class PoolWays {
public:
    // What one step does to the ways and the pools.
    struct Step {
        enum class Kind : std::uint8_t {
            // Runs on to the next step.
            Plain,
            // A ConstantPool: `number` is the pool it sets, from 1, in the order the
            // script first sets each.
            Pool,
            Jump,
            If,
            // Return and Throw: the way ends (a throw's exception is any step's).
            Stop,
            // A function whose body runs from the next step up to `target`.
            Function,
            // WaitForFrame: runs on, or skips to `target`.
            Wait,
            // A try statement: `number` is its place in the list of tries.
            Try,
            // A with statement whose block runs from the next step up to `target`.
            With,
        };
        Kind kind = Kind::Plain;
        // What it does to the values on the stack. A push's known values are
        // `effect.pushes` values of the list given with the steps, from `number` on.
        StackEffect effect;
        std::uint32_t number = 0;
        // Where a jump or an if goes, where a body or a block ends or a skip lands, as
        // the position of a step; the script's end is the position past its last.
        std::int64_t target = 0;
    };
    // Where the blocks of a try statement end, as positions, and its handlers.
    struct Try {
        std::array<std::int64_t, 3> ends{};
        bool hasCatch = false;
        bool hasFinally = false;
    };
    // What the ways out of a with or a catch block bring: the pool in force before the
    // block, as the player runs it, or that and the block's own, for a reading that
    // must miss no pool the script sets. The second also takes the ways a reading of
    // the records could take for the player's where they may differ (see OtherWay).
    enum class Leaving : std::uint8_t { Restores, KeepsBoth };
    // Whether the player takes an If: on one way and not on another, always, never.
    enum class Branching : std::uint8_t { Either, Always, Never };

    static constexpr std::uint32_t kNoPool = 0;
    // Stands for many pools, which ones no longer known.
    static constexpr std::uint32_t kManyPools = std::numeric_limits<std::uint32_t>::max() - 1;

    // The step of a push of `values`, whose known values go at the end of `literals`:
    // those that can stay on the stack the flow keeps.
    static Step PushOf(const std::vector<KnownValue>& values, std::vector<KnownValue>& literals);

    // `literals`: the values the pushes push, which Step::number points into; `version`:
    // the movie's, whose conversions the values follow.
    PoolWays(std::vector<Step> steps, std::vector<Try> tries, std::vector<KnownValue> literals, int version,
             Leaving leaving);

    void Run();
    // Whether a known condition decides an If the player runs.
    bool Decides() const;
    // The same ways, run with every If taking both: they read the code of an arm the
    // player never takes as the bytes would run it if it did.
    std::unique_ptr<PoolWays> Undecided() const;

    std::size_t Size() const { return m_Steps.size(); }
    // Whether a way reaches the step: the player may run it.
    bool Reached(std::size_t step) const { return m_In[step] != kUnreached; }
    // The pools the ways bring to a step it reaches, sorted: kNoPool for a way that sets
    // none; {kManyPools} past a few.
    const std::vector<std::uint32_t>& PoolsAt(std::size_t step) const { return m_Sets[m_In[step]]; }
    // Of the pools the ways bring to a step it reaches, the one a push's indexes are
    // read in: one that no other of them follows on any way, of those the latest;
    // kManyPools when the set stands for many.
    std::uint32_t Chosen(std::size_t step) const;
    // Whether the player takes the If at the step, by what the flow knows of its
    // condition.
    Branching Branches(std::size_t step) const { return m_Branching.empty() ? Branching::Either : m_Branching[step]; }
    // Where else the player may go from a jump, an if or a wait, besides where its
    // record says: a wait skips actions, one with a body (a function, a with or a try
    // statement) counting as one; when the ways keep both, a branch out of a with block
    // ends the block and runs on at its end. Past the steps for none.
    std::size_t OtherWay(std::size_t step) const;
    // Whether the body of the function defined at the step may also run in place, from
    // a branch into it from outside, or run on past the end of the block around it: on
    // past its end into the steps after it.
    bool RunsInPlace(std::size_t step) const { return !m_InPlace.empty() && m_InPlace[step]; }

private:
    using Pools = std::vector<std::uint32_t>;
    static constexpr std::uint32_t kUnreached = std::numeric_limits<std::uint32_t>::max();

    // A with or a catch block: the steps [begin, end), the block it lies in, and how
    // many blocks it lies in with it.
    struct Block {
        std::uint32_t begin, end, outer, depth;
        bool with;
    };

    // Into `cuts` (when given) go the ends of the blocks that cut a function's body short.
    void PlaceScopes(std::vector<std::uint32_t>* cuts);
    // Finds the functions whose bodies a jump or an if enters from outside, or that run
    // on past one of the `cuts`, and those around them that the way enters or leaves
    // too; false for none.
    bool FindBodiesRunInPlace(const std::vector<std::uint32_t>& cuts);
    // Whether the step defines a function whose body the ways enter from it.
    bool HasBody(std::size_t step) const;
    // The steps the player may run right after step `i`, an If's as `branching` says;
    // past the steps, those an exception leaving a try or catch block goes to.
    void Successors(std::size_t i, std::vector<std::size_t>& out, Branching branching) const;
    // Follows the known values along the ways, to tell which Ifs take one way only.
    void Decide();
    // The position a way from or to `node` stands at: a step's own; for the exceptions
    // of a try statement, the statement's.
    std::size_t Position(std::size_t node) const;
    bool Contains(std::uint32_t block, std::size_t position) const;
    void Link();
    void Reach(std::size_t node, std::uint32_t set);
    std::uint32_t SetOf(Pools pools);
    std::uint32_t Merge(std::uint32_t a, std::uint32_t b);
    void Follow();

    std::vector<Step> m_Steps;
    std::vector<Try> m_Tries;
    std::vector<KnownValue> m_Literals;
    int m_Version;
    Leaving m_Leaving;
    bool m_Decide = true;
    // For each step, whether an If there is taken; empty when every If may go either way.
    std::vector<Branching> m_Branching;
    // For each step, whether a function defined there runs in place; empty for none.
    std::vector<bool> m_InPlace;
    // The steps of the body each step lies in, from the first up to the end: the whole
    // script outside functions, and a body that runs in place lies in the one around it.
    // No other way leaves a function's body.
    std::vector<std::uint32_t> m_ScopeBegin;
    std::vector<std::uint32_t> m_ScopeEnd;
    // For each step of a try or catch block, the node past the steps that stands for
    // the exceptions leaving the innermost such block of its body, kUnreached for
    // others: an exception may leave it at any of its steps, with the pool in force
    // there.
    std::vector<std::uint32_t> m_Raise;
    // For each of those nodes, by its index less the steps' count: where those
    // exceptions go, the catch and the finally blocks that take them and the
    // exceptions of the block around the statement, each kUnreached when there is
    // none; and the try statement's position.
    std::vector<std::array<std::uint32_t, 4>> m_Handlers;
    // The with and catch blocks, and the innermost each step lies in, kUnreached for
    // none. Each block has a node of its own, after the handlers', that holds the pools
    // in force before it and takes the ways that leave it.
    std::vector<Block> m_Blocks;
    std::vector<std::uint32_t> m_Block;
    // The ways between the nodes, by the node they leave.
    std::vector<std::uint32_t> m_EdgeBegin;
    std::vector<std::uint32_t> m_EdgeTo;
    // The set of pools the ways bring to each node.
    std::vector<std::uint32_t> m_In;
    std::vector<Pools> m_Sets;
    std::map<Pools, std::uint32_t> m_SetNumbers;
    std::unordered_map<std::uint64_t, std::uint32_t> m_Merged;
    std::vector<std::size_t> m_Pending;
    // (earlier, later) for pools a way sets one after the other.
    std::unordered_set<std::uint64_t> m_Follows;
};

// Reads the pool indexes of the list's pushes in the pools the player has in force
// where it runs them (see PoolWays). Where ways that bring different pools meet at a
// push, warns and reads it in the pool that comes after the others on some way, of
// those the latest in the list. A list that sets no pool but first, as compilers
// write it, is left as it is: the parse reads it alike.
void ResolvePoolIndexes(Context& context, const SourceList& list);

} // namespace AS
