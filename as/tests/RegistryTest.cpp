// The node registry and the per-decompilation factory.
#include "as/engine/ASContext.h"
#include "as/engine/ASNodeArena.h"
#include "as/engine/ASOperatorBases.h"
#include "as/expressions/ASArithmetic.h"
#include "as/expressions/ASConstant.h"
#include "as/names/ASEval.h"
#include "as/statements/ASJump.h"
#include "as/statements/ASMovieControl.h"
#include "as/support/ASLimits.h"
#include "as/tests/ASTestSupport.h"

#include "LowCoreBase/base/SystemMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

using namespace AS;

namespace {

// Declaration order matters here: the log is built before the context that gets its address, and
// the factory reference is bound to the context's own factory. Tests make nodes through the
// factory and read warnings from the log.
struct Fixture {
    as_test::WarningLog log;
    Context context{Tuning(), &log, 8};
    ActionFactory& factory = context.m_Factory;
};

} // namespace

// Each kind of class makes its nodes its own way: an abstract class gives the Nop, a
// shared class one node for every request, a per-node class a new node each time.
TEST(NodeRegistry, HoldsEveryNodeClassOnceWithItsKind)
{
    Fixture f;
    // The registry is reached through GetInstance rather than through the fixture, so every
    // factory, including one in a second fixture, reads the same table.
    const auto& registry = ActionFactory::CreatorsStorage::GetInstance();
    std::map<CreationKind, int> kinds;
    // Every id from 0 up to kRegistrySize is probed. Empty slots report None and are skipped, so
    // only registered classes are counted and fabricated.
    for (ActionCode id = 0; id < kRegistrySize; ++id) {
        const CreationKind kind = registry.Get(id).kind;
        if (kind == CreationKind::None)
            continue;
        ++kinds[kind];
        // Registered ids fall in two bands: 0 to 0x9F, and 257 to 332.
        EXPECT_TRUE(id <= 0x9F || (id >= 257 && id <= 332)) << id;
        // Two requests for the same id show how the kind decides identity: the same pointer, a
        // fresh node, or the Nop.
        const Action* first = f.factory.Fabricate(id);
        const Action* second = f.factory.Fabricate(id);
        switch (kind) {
        case CreationKind::Abstract:
            EXPECT_TRUE(first->Is(Nop::instanceOfRegistrator)) << id;
            break;
        case CreationKind::Shared:
            EXPECT_EQ(first, second) << id;
            break;
        // The default branch takes PerNode and any other kind that is not None, Abstract or
        // Shared.
        default:
            EXPECT_NE(first, second) << id;
            EXPECT_TRUE(first->Is(id)) << id;
        }
    }
    // Each of the three kinds must be used by at least one registered class, so no branch of the
    // switch above goes untested.
    for (const CreationKind kind : {CreationKind::Abstract, CreationKind::Shared, CreationKind::PerNode})
        EXPECT_GT(kinds[kind], 0) << static_cast<int>(kind);
    // Ids just below and just above the table answer None instead of reading outside it.
    EXPECT_EQ(registry.Get(-1).kind, CreationKind::None);
    EXPECT_EQ(registry.Get(kRegistrySize).kind, CreationKind::None);
}

// Only constructible kinds are checked, since an abstract id yields the Nop and would not answer
// its own id.
TEST(NodeRegistry, EveryNodeAnswersItsOwnIdAndCarriesIt)
{
    Fixture f;
    const auto& registry = ActionFactory::CreatorsStorage::GetInstance();
    for (ActionCode id = 0; id < kRegistrySize; ++id) {
        const CreationKind kind = registry.Get(id).kind;
        if (kind != CreationKind::Shared && kind != CreationKind::PerNode)
            continue;
        Action* node = f.factory.Fabricate(id);
        EXPECT_TRUE(node->Is(id)) << id;
        EXPECT_EQ(node->GetCode(), id);
        // The factory's fast class test agrees with the class chain on every id.
        for (ActionCode other = -1; other <= kRegistrySize; ++other)
            EXPECT_EQ(node->Is(other), node->IsOfClass(other)) << id << " as " << other;
    }
    // Fabricating every valid class must log nothing; the warning in the next tests comes only
    // from unknown or abstract codes.
    EXPECT_TRUE(f.log.warnings.empty());
}

TEST(NodeRegistry, ClassTestsFollowTheBases)
{
    Fixture f;
    // The id of ActionAdd2 is its action code, 0x47.
    EXPECT_EQ(ActionAdd2::instanceOfRegistrator, 0x47);
    for (ActionCode add : {ActionAdd::instanceOfRegistrator, ActionAdd2::instanceOfRegistrator,
                           ActionStringAdd::instanceOfRegistrator}) {
        const Action* node = f.factory.Fabricate(add);
        // All three add variants answer true for each base up the chain, from Add through
        // BinaryOperator to BinaryAction, but not for the sibling UnaryAction branch.
        EXPECT_TRUE(node->Is(Add::instanceOfRegistrator));
        EXPECT_TRUE(node->Is(BinaryOperator::instanceOfRegistrator));
        EXPECT_TRUE(node->Is(BinaryAction::instanceOfRegistrator));
        EXPECT_FALSE(node->Is(UnaryAction::instanceOfRegistrator));
    }
    // Is does not hold between unrelated ids: Add2 is not 0x0A, and Play is not its sibling Stop.
    EXPECT_FALSE(f.factory.Fabricate(ActionAdd2::instanceOfRegistrator)->Is(0x0A));
    EXPECT_FALSE(f.factory.Fabricate(ActionPlay::instanceOfRegistrator)->Is(ActionStop::instanceOfRegistrator));
}

TEST(NodeFactory, UnknownCodesAndAbstractClassesGiveTheNopAfterAWarning)
{
    Fixture f;
    // The list holds an unregistered code, an abstract class and two out-of-range codes, one above
    // and one below the table. Each gives the Nop.
    for (ActionCode code : {ActionCode{0x2D}, UnaryAction::instanceOfRegistrator, ActionCode{5000}, ActionCode{-3}}) {
        Action* node = f.factory.Fabricate(code);
        EXPECT_TRUE(node->Is(Nop::instanceOfRegistrator)) << code;
    }
    // There is one warning per request, so 4 in all. NodeCount stays 0 because the Nop is not
    // counted as one of this factory's nodes.
    EXPECT_EQ(f.log.Count("Unknown command was found and will be skipped."), 4);
    EXPECT_EQ(f.factory.NodeCount(), 0u);
}

TEST(NodeFactory, SharedNodesAreOneInstanceThatNoFactoryFrees)
{
    Fixture f;
    Action* play = f.factory.Fabricate(ActionPlay::instanceOfRegistrator);
    EXPECT_EQ(play, f.factory.Fabricate(ActionPlay::instanceOfRegistrator));
    // A second fixture's factory hands back the very same Play pointer, so shared nodes live
    // outside any one factory.
    Fixture other;
    EXPECT_EQ(play, other.factory.Fabricate(ActionPlay::instanceOfRegistrator));

    Action* constant = Constant::FromInt(f.factory, 1);
    Constant::FromInt(f.factory, 2);
    // Only the two constants count; the shared Play adds nothing.
    EXPECT_EQ(f.factory.NodeCount(), 2u);
    // Salvaging a shared node leaves the count at 2 and the node still usable, as the Is check
    // after it shows.
    f.factory.Salvage(play);
    EXPECT_EQ(f.factory.NodeCount(), 2u);
    EXPECT_TRUE(play->Is(ActionPlay::instanceOfRegistrator));
    f.factory.Salvage(constant);
    EXPECT_EQ(f.factory.NodeCount(), 1u);
    // A node of another factory is not this factory's to free.
    other.factory.Salvage(Constant::FromInt(f.factory, 3));
    EXPECT_EQ(f.factory.NodeCount(), 2u);
    // SalvageAll drops every counted node at once.
    f.factory.SalvageAll();
    EXPECT_EQ(f.factory.NodeCount(), 0u);
}

TEST(NodeFactory, ClonesAreDeepAndKeepEmptySlots)
{
    Fixture f;
    // A null clones to null. The Nop clones to itself, as a shared node does.
    EXPECT_EQ(f.factory.Clone(nullptr), nullptr);
    Action* nop = f.factory.Fabricate(Nop::instanceOfRegistrator);
    EXPECT_EQ(f.factory.Clone(nop), nop);

    Action* subtract = f.factory.Fabricate(ActionSubtract::instanceOfRegistrator);
    Action* copy = f.factory.Clone(subtract);
    ASSERT_NE(copy, subtract);
    // A clone of a node with empty slots keeps both slots, and both stay null.
    EXPECT_EQ(copy->ChildCount(), 2u);
    EXPECT_EQ(copy->GetChild(0), nullptr);
    EXPECT_EQ(copy->GetChild(1), nullptr);

    subtract->SetChild(0, Eval::Evaluate(f.factory, Constant::FromString(f.factory, "a")));
    subtract->SetChild(1, Constant::FromInt(f.factory, 2));
    copy = f.factory.Clone(subtract);
    // Both the child and the grandchild are new objects, so the copy is deep. Structural equality
    // and priority still match the source.
    EXPECT_NE(copy->GetChild(0), subtract->GetChild(0));
    EXPECT_NE(copy->GetChild(0)->GetChild(0), subtract->GetChild(0)->GetChild(0));
    EXPECT_TRUE(*copy == *subtract);
    EXPECT_EQ(copy->GetPriority(), subtract->GetPriority());
}

TEST(NodeFactory, EqualityComparesClassesAndChildren)
{
    Fixture f;
    // Builds a binary node of any class from two given operands; either operand may be null.
    auto binary = [&](ActionCode code, Action* left, Action* right) {
        Action* node = f.factory.Fabricate(code);
        node->SetChild(0, left);
        node->SetChild(1, right);
        return node;
    };
    Action* one = Constant::FromInt(f.factory, 1);
    Action* two = Constant::FromInt(f.factory, 2);
    Action* add = binary(ActionAdd::instanceOfRegistrator, one, two);
    // Equality needs the same class (Add against Add2 fails), the same operand order and equal
    // children. A separately made constant 1 counts as equal to `one`, while a null slot does not.
    EXPECT_TRUE(*add == *add);
    EXPECT_FALSE(*add == *binary(ActionSubtract::instanceOfRegistrator, one, two));
    EXPECT_FALSE(*add == *binary(ActionAdd2::instanceOfRegistrator, one, two));
    EXPECT_TRUE(*add == *binary(ActionAdd::instanceOfRegistrator, Constant::FromInt(f.factory, 1), two));
    EXPECT_FALSE(*add == *binary(ActionAdd::instanceOfRegistrator, two, one));
    EXPECT_FALSE(*add == *binary(ActionAdd::instanceOfRegistrator, one, nullptr));
    // TestForEquality treats two nulls as equal and a node against null as unequal.
    EXPECT_TRUE(TestForEquality(nullptr, nullptr));
    EXPECT_FALSE(TestForEquality(add, nullptr));
}

TEST(NodeFactory, EndsARunawayScriptAtTheMemoryCap)
{
    Fixture f;
    // The real cap is a gigabyte; the same accounting under a small one.
    constexpr std::size_t kCap = 4 * 1024 * 1024;
    // The cap is lowered only for this factory, so the loop below ends quickly.
    f.factory.LimitMemory(kCap);
    std::size_t made = 0;
    // Constants are fabricated until the factory throws LimitException. `made` counts only the
    // fabrications that returned.
    EXPECT_THROW(
        {
            for (;;) {
                f.factory.Fabricate(Constant::instanceOfRegistrator);
                ++made;
            }
        },
        LimitException);
    // The nodes filled the cap but for the last block they did not fill.
    EXPECT_LE(made * sizeof(Constant), kCap);
    EXPECT_GT(made * sizeof(Constant), kCap - 64 * 1024);
    // Shared nodes cost nothing.
    EXPECT_NO_THROW(f.factory.Fabricate(ActionPlay::instanceOfRegistrator));
}

TEST(NodeFactory, RefusesTreesTallerThanTheNestingCap)
{
    Fixture f;
    // The tree starts at height 1, and each Evaluate wraps it in one more level.
    Action* tree = Constant::FromInt(f.factory, 1);
    std::size_t height = 1;
    // After k successful wraps the height is 1 + k. The wrap that would go past kMaxNesting throws
    // before `height` is incremented and before `tree` is reassigned.
    EXPECT_THROW(
        {
            for (;;) {
                tree = Eval::Evaluate(f.factory, tree);
                ++height;
            }
        },
        Exception);
    // At the throw, both the counter and the last tree that was accepted stand exactly at
    // kMaxNesting.
    EXPECT_EQ(height, Limits::kMaxNesting);
    EXPECT_EQ(tree->GetHeight(), Limits::kMaxNesting);
}

namespace {

// Counts live instances through a shared int: construction adds one and destruction subtracts one,
// so the test can see which deletions happened.
struct Counted {
    explicit Counted(int& alive) : m_Alive(alive) { ++m_Alive; }
    ~Counted() { --m_Alive; }
    int& m_Alive;
};

} // namespace

// The second constructor and Reset argument marks ownership. A borrowed pointer is never deleted,
// and an owned one is deleted when it is replaced or goes out of scope.
TEST(SmartPtr, DeletesOnlyWhatItOwns)
{
    int alive = 0;
    auto* kept = new Counted(alive);
    {
        SmartPtr<Counted> borrowed(kept, false);
    }
    EXPECT_EQ(alive, 1);
    {
        SmartPtr<Counted> owner(new Counted(alive), true);
        EXPECT_EQ(alive, 2);
        // Resetting to the pointer already owned must not delete it, so 2 instances stay alive.
        owner.Reset(owner.Get(), true);
        EXPECT_EQ(alive, 2);
        // Switching to a borrowed pointer deletes the previously owned instance, 2 to 1. The end
        // of the scope then leaves `kept` alive.
        owner.Reset(kept, false);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 1);
    {
        // Only now does an owner take `kept`, so leaving the scope brings the count to 0.
        SmartPtr<Counted> owner(kept, true);
    }
    EXPECT_EQ(alive, 0);
}

// The arena hands out aligned, disjoint memory across many blocks, and its walk finds
// every allocation in the order it was made (the factory frees its nodes that way),
// also after a failed construction gave its memory back and after a release.
TEST(NodeArena, WalksEveryAllocationInOrder)
{
    NodeArena arena;
    // The second round runs after Release, showing the arena can be used again.
    for (int round = 0; round < 2; ++round) {
        std::vector<std::pair<std::uintptr_t, std::size_t>> spans;
        for (std::size_t i = 0; i < 3000; ++i) {
            // Sizes cycle through 1 to kMaxAllocation in steps of 37: i = 0 asks for 1 byte, i = 1
            // for 38.
            const std::size_t bytes = 1 + (i * 37) % NodeArena::kMaxAllocation;
            void* p = arena.Allocate(bytes);
            ASSERT_NE(p, nullptr);
            // Every 13th allocation is given back at once and asked for again. It must come back
            // at the same address, so Unallocate of the latest allocation returns its space.
            if (i % 13 == 0) {
                arena.Unallocate(p, bytes);
                ASSERT_EQ(arena.Allocate(bytes), p);
            }
            const auto at = reinterpret_cast<std::uintptr_t>(p);
            EXPECT_EQ(at % NodeArena::kGrain, 0u) << bytes;
            // Each allocation is filled with the low byte of its index, so the walk can check the
            // contents it finds.
            std::fill_n(static_cast<unsigned char*>(p), bytes, static_cast<unsigned char>(i));
            spans.emplace_back(at, bytes);
        }
        std::size_t next = 0;
        // The callback returns the size of the allocation it was handed, which the walk uses to
        // step to the next one. If the walk overruns the recorded spans, the overrun is flagged
        // and a whole block's size is returned.
        arena.Walk([&](void* p) -> std::size_t {
            EXPECT_LT(next, spans.size());
            if (next >= spans.size())
                return NodeArena::kBlockSize;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p), spans[next].first) << next;
            EXPECT_EQ(*static_cast<unsigned char*>(p), static_cast<unsigned char>(next));
            return spans[next++].second;
        });
        EXPECT_EQ(next, spans.size());
        // The last byte of every span must be held by the arena; a local variable on the stack
        // must not be.
        for (const auto& [at, bytes] : spans)
            EXPECT_TRUE(arena.Holds(reinterpret_cast<const void*>(at + bytes - 1)));
        int outside = 0;
        EXPECT_FALSE(arena.Holds(&outside));
        // Once sorted by address, each span must end at or before the next one starts, which shows
        // the allocations are disjoint.
        std::sort(spans.begin(), spans.end());
        for (std::size_t i = 1; i < spans.size(); ++i)
            ASSERT_LE(spans[i - 1].first + spans[i - 1].second, spans[i].first) << i;
        arena.Release();
        // After Release, the first address is no longer held.
        EXPECT_FALSE(arena.Holds(reinterpret_cast<const void*>(spans[0].first)));
    }
}

// A long script's nodes, well past the blocks kept for the next script, go back to the
// heap and stay with the process: a run of movies with long scripts would otherwise
// fault them in again at every movie, and the script's peak is reached by then anyway.
TEST(NodeArena, ALongScriptsBlocksStayWithTheProcess)
{
    // The counter is read before and after two scripts, each taking 24 MiB in maximal allocations
    // plus a 4 MiB data allocation. An unchanged count means no release handed memory back.
    const std::int64_t before = TimesMemoryWentBack();
    for (int script = 0; script < 2; ++script) {
        NodeArena arena;
        for (std::size_t taken = 0; taken < 24 * 1024 * 1024; taken += NodeArena::kMaxAllocation)
            ASSERT_NE(arena.Allocate(NodeArena::kMaxAllocation), nullptr);
        arena.AllocateData(4 * 1024 * 1024);
        arena.Release();
    }
    EXPECT_EQ(TimesMemoryWentBack(), before);
}
