#include "as/entry/ASPoolFlow.h"

#include "as/engine/ASContext.h"
#include "as/engine/ASSourceList.h"
#include "as/expressions/ASStackActions.h"
#include "as/statements/ASFunction.h"
#include "as/statements/ASJump.h"
#include "as/statements/ASTry.h"
#include "as/statements/ASWaitForFrame.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace AS {

namespace {

// Pools are numbered in the order the list first sets them, after 0, the lack of one.
constexpr std::uint32_t kNoPool = 0;
// The pools that ways bring to a node are a set of these numbers: past this many,
// the set stands for many pools, which ones no longer known, so that every node's
// set grows a few times at most whatever a crafted script asks.
constexpr std::size_t kMaxPoolsMet = 8;
constexpr std::uint32_t kManyPools = std::numeric_limits<std::uint32_t>::max() - 1;
constexpr std::uint32_t kUnreached = std::numeric_limits<std::uint32_t>::max();

class PoolFlow {
public:
    PoolFlow(Context& context, const SourceList& list) : m_Context(context), m_List(list) {}

    void Run();

private:
    using Pools = std::vector<std::uint32_t>;

    void NumberPools();
    void PlaceScopes();
    void Follow();
    // The nodes the player may run right after node `i`; past the list's nodes, those
    // an exception leaving a try or catch block goes to.
    void Successors(std::size_t i, std::vector<std::size_t>& out) const;
    void Reach(std::size_t node, std::uint32_t set);
    std::uint32_t SetOf(Pools pools);
    std::uint32_t Merge(std::uint32_t a, std::uint32_t b);
    // The pool the text reads a push's indexes in, of the set the ways bring to it.
    std::uint32_t Choose(std::uint32_t set) const;
    void Resolve();

    Context& m_Context;
    const SourceList& m_List;
    // The pool each ConstantPool node sets, kUnreached for other nodes.
    std::vector<std::uint32_t> m_PoolAt;
    // The pools' texts, decoded, by number.
    std::vector<std::vector<std::string>> m_Pools;
    // The nodes of the body each node lies in, from the first up to the end: the whole
    // list outside functions. No way leaves a function's body.
    std::vector<std::uint32_t> m_ScopeBegin;
    std::vector<std::uint32_t> m_ScopeEnd;
    // For each node of a try or catch block, the node past the list's that stands for
    // the exceptions leaving the innermost such block of its body, kUnreached for others:
    // an exception may leave it at any of its nodes, with the pool in force there.
    std::vector<std::uint32_t> m_Raise;
    // For each node past the list's, by its index less the list's size: where those
    // exceptions go, the catch and the finally blocks that take them and the exceptions
    // of the block around the statement, each kUnreached when there is none.
    std::vector<std::array<std::uint32_t, 3>> m_Handlers;
    // The set of pools the ways bring to each node.
    std::vector<std::uint32_t> m_In;
    std::vector<Pools> m_Sets;
    std::map<Pools, std::uint32_t> m_SetNumbers;
    std::unordered_map<std::uint64_t, std::uint32_t> m_Merged;
    std::vector<std::size_t> m_Pending;
    // (earlier, later) for pools a way sets one after the other.
    std::unordered_set<std::uint64_t> m_Follows;
};

std::uint64_t Pair(std::uint32_t a, std::uint32_t b)
{
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

void PoolFlow::NumberPools()
{
    const std::size_t n = m_List.Size();
    std::map<std::vector<std::string>, std::uint32_t> numbers;
    m_Pools.emplace_back();
    m_PoolAt.assign(n, kUnreached);
    for (std::size_t i = 0; i < n; ++i) {
        const Action* node = m_List.GetUnlabeled(i);
        if (!node->Is(ActionConstantPool::instanceOfRegistrator))
            continue;
        const std::vector<std::string>& strings = static_cast<const ActionConstantPool*>(node)->m_Strings;
        const auto [at, added] = numbers.emplace(strings, static_cast<std::uint32_t>(m_Pools.size()));
        if (added) {
            std::vector<std::string> decoded;
            decoded.reserve(strings.size());
            for (const std::string& s : strings)
                decoded.push_back(m_Context.DecodeText(s));
            m_Pools.push_back(std::move(decoded));
        }
        m_PoolAt[i] = at->second;
    }
}

void PoolFlow::PlaceScopes()
{
    const std::size_t n = m_List.Size();
    m_ScopeBegin.resize(n);
    m_ScopeEnd.resize(n);
    m_Raise.resize(n);
    // The blocks the node lies in: a function's body, a try or a catch block.
    struct Open {
        std::uint32_t end, scopeBegin, scopeEnd, raise;
    };
    const auto size = static_cast<std::uint32_t>(n);
    std::vector<Open> open = {{size, 0, size, kUnreached}};
    for (std::size_t i = 0; i < n; ++i) {
        while (open.size() > 1 && open.back().end <= i)
            open.pop_back();
        const Open around = open.back();
        m_ScopeBegin[i] = around.scopeBegin;
        m_ScopeEnd[i] = around.scopeEnd;
        m_Raise[i] = around.raise;
        const Action* node = m_List.GetUnlabeled(i);
        if (node->Is(DefineFunction::instanceOfRegistrator)) {
            const std::int64_t body = static_cast<const DefineFunction*>(node)->m_BodyEnd;
            // A body reaching past the block around it ends with it, as the parse cuts it.
            const std::uint64_t end =
                std::min<std::uint64_t>(around.end, i + static_cast<std::uint64_t>(std::max<std::int64_t>(body, 1)));
            if (end > i + 1)
                open.push_back({static_cast<std::uint32_t>(end), static_cast<std::uint32_t>(i + 1),
                                static_cast<std::uint32_t>(end), kUnreached});
        } else if (node->Is(ActionTry::instanceOfRegistrator)) {
            const auto* statement = static_cast<const ActionTry*>(node);
            const std::array<std::size_t, 4> bounds = statement->Bounds(i, around.end);
            const auto start = [&](bool has, std::size_t at) {
                return has && at < around.scopeEnd ? static_cast<std::uint32_t>(at) : kUnreached;
            };
            const std::uint32_t finally = start(statement->m_HasFinally, bounds[2]);
            const auto tried = static_cast<std::uint32_t>(n + m_Handlers.size());
            m_Handlers.push_back({start(statement->m_HasCatch, bounds[1]), finally, around.raise});
            m_Handlers.push_back({kUnreached, finally, around.raise});
            // The finally block's exceptions go where the statement's go: it is no block
            // of its own here.
            open.push_back({static_cast<std::uint32_t>(bounds[2]), around.scopeBegin, around.scopeEnd, tried + 1});
            open.push_back({static_cast<std::uint32_t>(bounds[1]), around.scopeBegin, around.scopeEnd, tried});
        }
    }
}

void PoolFlow::Successors(std::size_t i, std::vector<std::size_t>& out) const
{
    out.clear();
    if (i >= m_List.Size()) {
        for (const std::uint32_t to : m_Handlers[i - m_List.Size()]) {
            if (to != kUnreached)
                out.push_back(to);
        }
        return;
    }
    const auto add = [&](std::int64_t target) {
        if (target >= m_ScopeBegin[i] && target < m_ScopeEnd[i])
            out.push_back(static_cast<std::size_t>(target));
    };
    const auto at = static_cast<std::int64_t>(i);
    const Action* node = m_List.GetUnlabeled(i);
    if (node->Is(ActionJump::instanceOfRegistrator)) {
        add(at + static_cast<const Jump*>(node)->m_Offset);
    } else if (node->Is(ActionIf::instanceOfRegistrator)) {
        add(at + 1);
        add(at + static_cast<const Jump*>(node)->m_Offset);
    } else if (node->Is(ActionReturn::instanceOfRegistrator) || node->Is(ActionThrow::instanceOfRegistrator)) {
    } else if (node->Is(DefineFunction::instanceOfRegistrator)) {
        // The body runs when the function is called, with the pool in force here.
        if (i + 1 < m_List.Size() && m_ScopeBegin[i + 1] == i + 1)
            out.push_back(i + 1);
        add(at + std::max<std::int64_t>(static_cast<const DefineFunction*>(node)->m_BodyEnd, 1));
    } else if (node->Is(WaitForFrame::instanceOfRegistrator)) {
        add(at + 1);
        add(at + 1 + std::max(static_cast<const WaitForFrame*>(node)->m_SkipCount, 0));
    } else if (node->Is(ActionTry::instanceOfRegistrator)) {
        // The catch and finally blocks may start wherever the try block stands.
        const std::array<std::size_t, 4> bounds = static_cast<const ActionTry*>(node)->Bounds(i, m_List.Size());
        add(at + 1);
        add(static_cast<std::int64_t>(bounds[1]));
        add(static_cast<std::int64_t>(bounds[2]));
    } else {
        add(at + 1);
    }
    if (m_Raise[i] != kUnreached)
        out.push_back(m_Raise[i]);
}

std::uint32_t PoolFlow::SetOf(Pools pools)
{
    if (pools.size() > kMaxPoolsMet)
        pools = {kManyPools};
    const auto [at, added] = m_SetNumbers.emplace(pools, static_cast<std::uint32_t>(m_Sets.size()));
    if (added)
        m_Sets.push_back(std::move(pools));
    return at->second;
}

std::uint32_t PoolFlow::Merge(std::uint32_t a, std::uint32_t b)
{
    if (a == b)
        return a;
    const std::uint64_t key = Pair(std::min(a, b), std::max(a, b));
    if (const auto found = m_Merged.find(key); found != m_Merged.end())
        return found->second;
    const Pools& first = m_Sets[a];
    const Pools& second = m_Sets[b];
    Pools both;
    if (first.back() != kManyPools && second.back() != kManyPools)
        std::set_union(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(both));
    else
        both = {kManyPools};
    const std::uint32_t set = SetOf(std::move(both));
    m_Merged.emplace(key, set);
    return set;
}

void PoolFlow::Reach(std::size_t node, std::uint32_t set)
{
    const std::uint32_t before = m_In[node];
    const std::uint32_t after = before == kUnreached ? set : Merge(before, set);
    if (after == before)
        return;
    m_In[node] = after;
    m_Pending.push_back(node);
}

void PoolFlow::Follow()
{
    const std::size_t n = m_List.Size();
    m_In.assign(n + m_Handlers.size(), kUnreached);
    std::vector<std::uint32_t> sets(m_Pools.size(), kUnreached);
    const auto single = [&](std::uint32_t pool) {
        if (sets[pool] == kUnreached)
            sets[pool] = SetOf({pool});
        return sets[pool];
    };
    Reach(0, single(kNoPool));
    std::vector<std::size_t> next;
    while (!m_Pending.empty()) {
        const std::size_t i = m_Pending.back();
        m_Pending.pop_back();
        const std::uint32_t out = i < n && m_PoolAt[i] != kUnreached ? single(m_PoolAt[i]) : m_In[i];
        Successors(i, next);
        for (const std::size_t k : next)
            Reach(k, out);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (m_PoolAt[i] == kUnreached || m_In[i] == kUnreached)
            continue;
        for (const std::uint32_t earlier : m_Sets[m_In[i]]) {
            if (earlier != m_PoolAt[i] && earlier != kManyPools)
                m_Follows.insert(Pair(earlier, m_PoolAt[i]));
        }
    }
}

std::uint32_t PoolFlow::Choose(std::uint32_t set) const
{
    const Pools& pools = m_Sets[set];
    if (pools.size() == 1)
        return pools.front() == kManyPools ? kUnreached : pools.front();
    // A pool no other of the set follows on any way; of those, the latest.
    for (auto p = pools.rbegin(); p != pools.rend(); ++p) {
        const bool followed = std::any_of(pools.begin(), pools.end(), [&](std::uint32_t other) {
            return other != *p && m_Follows.count(Pair(*p, other)) != 0;
        });
        if (!followed)
            return *p;
    }
    return pools.back();
}

void PoolFlow::Resolve()
{
    bool mixed = false;
    for (std::size_t i = 0; i < m_List.Size(); ++i) {
        Action* node = m_List.GetUnlabeled(i);
        if (m_In[i] == kUnreached || !node->Is(ActionPush::instanceOfRegistrator))
            continue;
        auto* push = static_cast<ActionPush*>(node);
        if (!push->HasPoolIndexes())
            continue;
        mixed = mixed || m_Sets[m_In[i]].size() > 1 || m_Sets[m_In[i]].front() == kManyPools;
        const std::uint32_t pool = Choose(m_In[i]);
        if (pool != kUnreached)
            push->ReadPoolIndexesIn(m_Pools[pool], m_Context.m_Factory);
    }
    if (mixed)
        m_Context.Warn("Ways that set different constant pools meet where a pool index is read: the text reads it in "
                       "the pool set after the others.");
}

void PoolFlow::Run()
{
    NumberPools();
    PlaceScopes();
    Follow();
    Resolve();
}

// Whether the list sets a pool other than the one its first node sets.
bool SetsPoolsOnItsWays(const SourceList& list)
{
    const std::size_t n = list.Size();
    if (n == 0)
        return false;
    const Action* first = list.GetUnlabeled(0);
    const std::vector<std::string>* firstPool = first->Is(ActionConstantPool::instanceOfRegistrator)
                                                    ? &static_cast<const ActionConstantPool*>(first)->m_Strings
                                                    : nullptr;
    for (std::size_t i = firstPool != nullptr ? 1 : 0; i < n; ++i) {
        const Action* node = list.GetUnlabeled(i);
        if (node->Is(ActionConstantPool::instanceOfRegistrator) &&
            (firstPool == nullptr || static_cast<const ActionConstantPool*>(node)->m_Strings != *firstPool))
            return true;
    }
    return false;
}

} // namespace

void ResolvePoolIndexes(Context& context, const SourceList& list)
{
    if (SetsPoolsOnItsWays(list))
        PoolFlow(context, list).Run();
}

} // namespace AS
