#include "as/entry/ASPoolFlow.h"

#include "as/engine/ASContext.h"
#include "as/engine/ASSourceList.h"
#include "as/expressions/ASStackActions.h"
#include "as/statements/ASFunction.h"
#include "as/statements/ASJump.h"
#include "as/statements/ASTry.h"
#include "as/statements/ASWaitForFrame.h"
#include "as/statements/ASWith.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

namespace AS {

namespace {

// The pools that ways bring to a node are a set of pool numbers: past this many, the
// set stands for many pools, which ones no longer known, so that every node's set
// grows a few times at most whatever a crafted script asks.
constexpr std::size_t kMaxPoolsMet = 8;
// With and catch blocks nested deeper than this, which no parse takes, keep no pool of
// their own: a way out of the others passes this many at most.
constexpr std::uint32_t kMaxBlocksDeep = 256;

std::uint64_t Pair(std::uint64_t a, std::uint64_t b)
{
    return (a << 32) | b;
}

// Where the try, catch and finally blocks of a try statement at `index` start and the
// last ends, in a list that ends at `limit`: blocks reaching past it end with it.
std::array<std::size_t, 4> Bounds(const PoolWays::Try& statement, std::size_t index, std::size_t limit)
{
    std::array<std::size_t, 4> bounds{};
    bounds[0] = std::min(index + 1, limit);
    for (std::size_t part = 0; part < 3; ++part)
        bounds[part + 1] = static_cast<std::size_t>(std::clamp<std::int64_t>(
            statement.ends[part], static_cast<std::int64_t>(bounds[part]), static_cast<std::int64_t>(limit)));
    return bounds;
}

// The stacks of known values the ways bring to the steps, each kept once: most steps
// of most scripts know nothing, which is stack 0. Past a budget of values kept, which
// grows with the script, the table is spent and the flow stops.
class StackTable {
public:
    static constexpr std::uint32_t kSpent = std::numeric_limits<std::uint32_t>::max();

    explicit StackTable(std::size_t steps) : m_Budget(4 * steps + 4096), m_Begin{0, 0} {}

    std::uint32_t Of(const KnownStack& stack)
    {
        if (stack.Size() == 0)
            return 0;
        const std::uint64_t hash = stack.Hash();
        const auto [at, added] = m_First.try_emplace(hash, kSpent);
        for (std::uint32_t id = at->second; id != kSpent; id = m_Next[id]) {
            if (Get(id) == stack)
                return id;
        }
        if (m_Values.size() + stack.Size() > m_Budget)
            return kSpent;
        for (std::size_t k = 0; k < stack.Size(); ++k)
            m_Values.push_back(stack[k]);
        const auto id = static_cast<std::uint32_t>(m_Begin.size() - 1);
        m_Begin.push_back(static_cast<std::uint32_t>(m_Values.size()));
        m_Next.resize(id + 1, kSpent);
        m_Next[id] = at->second;
        at->second = id;
        return id;
    }

    KnownStack Get(std::uint32_t id) const
    {
        KnownStack stack;
        for (std::uint32_t k = m_Begin[id]; k < m_Begin[id + 1]; ++k)
            stack.Push(m_Values[k]);
        return stack;
    }

private:
    std::size_t m_Budget;
    std::vector<KnownValue> m_Values;
    // Where each stack's values begin, and past the last where they end.
    std::vector<std::uint32_t> m_Begin;
    std::unordered_map<std::uint64_t, std::uint32_t> m_First;
    std::vector<std::uint32_t> m_Next;
};

} // namespace

PoolWays::Step PoolWays::PushOf(const std::vector<KnownValue>& values, std::vector<KnownValue>& literals)
{
    const std::size_t kept = std::min(values.size(), KnownStack::kDepth);
    const auto first = values.end() - static_cast<std::ptrdiff_t>(kept);
    Step step;
    if (std::none_of(first, values.end(), [](const KnownValue& v) { return v.Known(); })) {
        step.effect = {StackEffect::Operation::Other, 0, static_cast<std::uint8_t>(kept)};
        return step;
    }
    step.effect = {StackEffect::Operation::Push, 0, static_cast<std::uint8_t>(kept)};
    step.number = static_cast<std::uint32_t>(literals.size());
    literals.insert(literals.end(), first, values.end());
    return step;
}

PoolWays::PoolWays(std::vector<Step> steps, std::vector<Try> tries, std::vector<KnownValue> literals, int version,
                   Leaving leaving)
    : m_Steps(std::move(steps)), m_Tries(std::move(tries)), m_Literals(std::move(literals)), m_Version(version),
      m_Leaving(leaving)
{
}

void PoolWays::PlaceScopes(std::vector<std::uint32_t>* cuts)
{
    const std::size_t n = m_Steps.size();
    m_ScopeBegin.resize(n);
    m_ScopeEnd.resize(n);
    m_Raise.resize(n);
    m_Block.resize(n);
    m_Blocks.clear();
    m_Handlers.clear();
    // The blocks the step lies in: a function's body, a try, a catch or a with block.
    struct Open {
        std::uint32_t end, scopeBegin, scopeEnd, raise, block;
    };
    const auto size = static_cast<std::uint32_t>(n);
    std::vector<Open> open = {{size, 0, size, kUnreached, kUnreached}};
    const auto block = [this](std::size_t begin, std::size_t end, std::uint32_t outer, bool with) {
        const std::uint32_t depth = outer == kUnreached ? 1 : m_Blocks[outer].depth + 1;
        if (depth > kMaxBlocksDeep)
            return outer;
        m_Blocks.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), outer, depth, with});
        return static_cast<std::uint32_t>(m_Blocks.size() - 1);
    };
    for (std::size_t i = 0; i < n; ++i) {
        while (open.size() > 1 && open.back().end <= i)
            open.pop_back();
        const Open around = open.back();
        m_ScopeBegin[i] = around.scopeBegin;
        m_ScopeEnd[i] = around.scopeEnd;
        m_Raise[i] = around.raise;
        m_Block[i] = around.block;
        const Step& step = m_Steps[i];
        const auto at = static_cast<std::int64_t>(i);
        if (step.kind == Step::Kind::Function) {
            // A body reaching past the block around it ends with it, as the parse cuts it;
            // a call runs the rest too.
            const std::uint64_t reach = i + static_cast<std::uint64_t>(std::max<std::int64_t>(step.target - at, 1));
            const std::uint64_t end = std::min<std::uint64_t>(around.end, reach);
            if (cuts && reach > around.end && around.end < n)
                cuts->push_back(around.end);
            if (end > i + 1 && RunsInPlace(i))
                open.push_back(
                    {static_cast<std::uint32_t>(end), around.scopeBegin, around.scopeEnd, around.raise, around.block});
            else if (end > i + 1)
                open.push_back({static_cast<std::uint32_t>(end), static_cast<std::uint32_t>(i + 1),
                                static_cast<std::uint32_t>(end), kUnreached, kUnreached});
        } else if (step.kind == Step::Kind::Try) {
            const Try& statement = m_Tries[step.number];
            const std::array<std::size_t, 4> bounds = Bounds(statement, i, around.end);
            const auto start = [&](bool has, std::size_t where) {
                return has && where < around.scopeEnd ? static_cast<std::uint32_t>(where) : kUnreached;
            };
            const std::uint32_t finally = start(statement.hasFinally, bounds[2]);
            const auto tried = static_cast<std::uint32_t>(n + m_Handlers.size());
            const auto position = static_cast<std::uint32_t>(i);
            m_Handlers.push_back({start(statement.hasCatch, bounds[1]), finally, around.raise, position});
            m_Handlers.push_back({kUnreached, finally, around.raise, position});
            const std::uint32_t caught = statement.hasCatch && bounds[2] > bounds[1]
                                             ? block(bounds[1], bounds[2], around.block, false)
                                             : around.block;
            // The finally block's exceptions go where the statement's go: it is no block
            // of its own here.
            open.push_back(
                {static_cast<std::uint32_t>(bounds[2]), around.scopeBegin, around.scopeEnd, tried + 1, caught});
            open.push_back(
                {static_cast<std::uint32_t>(bounds[1]), around.scopeBegin, around.scopeEnd, tried, around.block});
        } else if (step.kind == Step::Kind::With) {
            const auto end = static_cast<std::uint32_t>(
                std::clamp<std::int64_t>(step.target, at + 1, static_cast<std::int64_t>(around.end)));
            if (end > i + 1)
                open.push_back(
                    {end, around.scopeBegin, around.scopeEnd, around.raise, block(i + 1, end, around.block, true)});
        }
    }
}

void PoolWays::Successors(std::size_t i, std::vector<std::size_t>& out, Branching branching) const
{
    out.clear();
    const std::size_t n = m_Steps.size();
    if (i >= n) {
        const std::array<std::uint32_t, 4>& handler = m_Handlers[i - n];
        for (std::size_t k = 0; k < 3; ++k) {
            if (handler[k] != kUnreached)
                out.push_back(handler[k]);
        }
        return;
    }
    const auto add = [&](std::int64_t target) {
        if (target >= m_ScopeBegin[i] && target < m_ScopeEnd[i])
            out.push_back(static_cast<std::size_t>(target));
    };
    const auto at = static_cast<std::int64_t>(i);
    const Step& step = m_Steps[i];
    const auto other = [&] {
        if (const std::size_t way = OtherWay(i); way < m_Steps.size())
            add(static_cast<std::int64_t>(way));
    };
    switch (step.kind) {
    case Step::Kind::Jump:
        add(step.target);
        other();
        break;
    case Step::Kind::If:
        if (branching != Branching::Always)
            add(at + 1);
        if (branching != Branching::Never) {
            add(step.target);
            other();
        }
        break;
    case Step::Kind::Wait:
        add(at + 1);
        add(step.target);
        other();
        break;
    case Step::Kind::Stop:
        break;
    case Step::Kind::Function:
        // The body runs when the function is called, with the pool in force here.
        if (HasBody(i))
            out.push_back(i + 1);
        add(at + std::max<std::int64_t>(step.target - at, 1));
        break;
    case Step::Kind::Try: {
        // The catch and finally blocks may start wherever the try block stands.
        const std::array<std::size_t, 4> bounds = Bounds(m_Tries[step.number], i, n);
        add(at + 1);
        add(static_cast<std::int64_t>(bounds[1]));
        add(static_cast<std::int64_t>(bounds[2]));
        break;
    }
    default:
        add(at + 1);
        break;
    }
    if (m_Raise[i] != kUnreached)
        out.push_back(m_Raise[i]);
}

std::size_t PoolWays::OtherWay(std::size_t i) const
{
    const std::size_t n = m_Steps.size();
    if (i >= n)
        return n;
    const Step& step = m_Steps[i];
    if (step.kind == Step::Kind::Jump || step.kind == Step::Kind::If) {
        if (m_Leaving != Leaving::KeepsBoth)
            return n;
        std::uint32_t with = m_Block[i];
        while (with != kUnreached && !m_Blocks[with].with)
            with = m_Blocks[with].outer;
        if (with == kUnreached || (step.target >= 0 && Contains(with, static_cast<std::size_t>(step.target))))
            return n;
        return m_Blocks[with].end;
    }
    if (step.kind != Step::Kind::Wait)
        return n;
    // The skip as the player counts it: an action with a body is one, body and all.
    const std::int64_t skip = step.target - static_cast<std::int64_t>(i) - 1;
    const std::size_t limit = m_ScopeEnd[i];
    std::size_t at = i + 1;
    for (std::int64_t k = 0; k < skip && at < limit; ++k) {
        const Step& skipped = m_Steps[at];
        const auto after = static_cast<std::int64_t>(at) + 1;
        std::int64_t next = after;
        if (skipped.kind == Step::Kind::Function || skipped.kind == Step::Kind::With)
            next = std::max(skipped.target, after);
        else if (skipped.kind == Step::Kind::Try)
            next = static_cast<std::int64_t>(Bounds(m_Tries[skipped.number], at, limit)[3]);
        at = static_cast<std::size_t>(std::min<std::int64_t>(next, static_cast<std::int64_t>(limit)));
    }
    return static_cast<std::int64_t>(at) != step.target && at < limit ? at : n;
}

bool PoolWays::FindBodiesRunInPlace(const std::vector<std::uint32_t>& cuts)
{
    const std::size_t n = m_Steps.size();
    // The functions found so fall into sets of functions around one another, each up to
    // its outermost, whose step is the set's `top`: a later way from outside that meets
    // one of them goes on from there, past them all. `above` leads from a function found
    // towards the one that stands for its set; the sets are joined by rank and a search
    // points the functions it passes straight at that one, so that however the branches
    // lie, a way passes the functions found before it in nearly constant time.
    std::vector<std::uint32_t> above;
    std::vector<std::uint32_t> top;
    std::vector<std::uint8_t> rank;
    const auto find = [&above](std::uint32_t function) {
        std::uint32_t set = function;
        while (above[set] != set)
            set = above[set];
        while (function != set)
            function = std::exchange(above[function], set);
        return set;
    };
    const auto join = [&above, &rank](std::uint32_t a, std::uint32_t b) {
        if (rank[a] < rank[b])
            std::swap(a, b);
        above[b] = a;
        if (rank[a] == rank[b])
            ++rank[a];
        return a;
    };
    // The functions whose bodies hold `to` and not `from`, up to the first that holds both.
    const auto enter = [&](std::size_t from, std::size_t to) {
        std::uint32_t found = kUnreached;
        while (m_ScopeBegin[to] != 0 && !(m_ScopeBegin[to] <= from && from < m_ScopeEnd[to])) {
            const auto function = static_cast<std::uint32_t>(m_ScopeBegin[to] - 1);
            if (above.empty()) {
                above.assign(n, kUnreached);
                top.resize(n);
                rank.resize(n);
            }
            std::uint32_t set = function;
            if (above[function] == kUnreached) {
                above[function] = function;
                to = function;
            } else {
                set = find(function);
                to = top[set];
            }
            found = found == kUnreached ? set : join(found, set);
        }
        if (found != kUnreached)
            top[found] = static_cast<std::uint32_t>(to);
    };
    for (std::size_t s = 0; s < n; ++s) {
        const Step& step = m_Steps[s];
        if ((step.kind == Step::Kind::Jump || step.kind == Step::Kind::If) && step.target >= 0 &&
            step.target < static_cast<std::int64_t>(n))
            enter(s, static_cast<std::size_t>(step.target));
    }
    // A body cut where the block around it ends runs on there when it is called: from
    // its last step placed into the step at the cut, which the body as placed does not hold.
    for (const std::uint32_t cut : cuts)
        enter(cut, cut - 1);
    if (above.empty())
        return false;
    m_InPlace.assign(n, false);
    for (std::size_t i = 0; i < n; ++i)
        m_InPlace[i] = above[i] != kUnreached;
    return true;
}

bool PoolWays::HasBody(std::size_t i) const
{
    return i + 1 < m_Steps.size() && (m_ScopeBegin[i + 1] == i + 1 || RunsInPlace(i));
}

std::size_t PoolWays::Position(std::size_t node) const
{
    return node < m_Steps.size() ? node : m_Handlers[node - m_Steps.size()][3];
}

bool PoolWays::Contains(std::uint32_t block, std::size_t position) const
{
    return m_Blocks[block].begin <= position && position < m_Blocks[block].end;
}

void PoolWays::Link()
{
    const std::size_t n = m_Steps.size();
    const std::size_t exits = n + m_Handlers.size();
    const std::size_t nodes = exits + m_Blocks.size();
    std::vector<std::uint64_t> edges;
    edges.reserve(2 * n);
    std::vector<std::size_t> next;
    for (std::size_t i = 0; i < exits; ++i) {
        Successors(i, next, i < n && !m_Branching.empty() ? m_Branching[i] : Branching::Either);
        const std::size_t from = Position(i);
        for (const std::size_t k : next) {
            const std::size_t to = Position(k);
            // A way out of with and catch blocks comes from the node of the outermost it
            // leaves, which holds the pools in force before it.
            std::uint32_t left = kUnreached;
            for (std::uint32_t b = m_Block[from]; b != kUnreached && !Contains(b, to); b = m_Blocks[b].outer)
                left = b;
            std::array<std::size_t, 2> sources = {i, i};
            std::size_t count = 1;
            if (left != kUnreached) {
                sources[0] = exits + left;
                count = m_Leaving == Leaving::KeepsBoth ? 2 : 1;
            }
            for (std::size_t s = 0; s < count; ++s) {
                edges.push_back(Pair(sources[s], k));
                // A way into such a block brings the pools in force before it.
                for (std::uint32_t b = m_Block[to]; b != kUnreached && !Contains(b, from); b = m_Blocks[b].outer)
                    edges.push_back(Pair(sources[s], exits + b));
            }
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    m_EdgeBegin.assign(nodes + 1, 0);
    m_EdgeTo.reserve(edges.size());
    for (const std::uint64_t edge : edges) {
        ++m_EdgeBegin[(edge >> 32) + 1];
        m_EdgeTo.push_back(static_cast<std::uint32_t>(edge));
    }
    for (std::size_t k = 0; k < nodes; ++k)
        m_EdgeBegin[k + 1] += m_EdgeBegin[k];
}

std::uint32_t PoolWays::SetOf(Pools pools)
{
    if (pools.size() > kMaxPoolsMet)
        pools = {kManyPools};
    const auto [at, added] = m_SetNumbers.emplace(pools, static_cast<std::uint32_t>(m_Sets.size()));
    if (added)
        m_Sets.push_back(std::move(pools));
    return at->second;
}

std::uint32_t PoolWays::Merge(std::uint32_t a, std::uint32_t b)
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

void PoolWays::Reach(std::size_t node, std::uint32_t set)
{
    const std::uint32_t before = m_In[node];
    const std::uint32_t after = before == kUnreached ? set : Merge(before, set);
    if (after == before)
        return;
    m_In[node] = after;
    m_Pending.push_back(node);
}

void PoolWays::Follow()
{
    const std::size_t n = m_Steps.size();
    m_In.assign(m_EdgeBegin.size() - 1, kUnreached);
    if (n == 0)
        return;
    std::uint32_t pools = 0;
    for (const Step& step : m_Steps) {
        if (step.kind == Step::Kind::Pool)
            pools = std::max(pools, step.number);
    }
    std::vector<std::uint32_t> sets(pools + 1, kUnreached);
    const auto single = [&](std::uint32_t pool) {
        if (sets[pool] == kUnreached)
            sets[pool] = SetOf({pool});
        return sets[pool];
    };
    Reach(0, single(kNoPool));
    while (!m_Pending.empty()) {
        const std::size_t i = m_Pending.back();
        m_Pending.pop_back();
        const std::uint32_t out = i < n && m_Steps[i].kind == Step::Kind::Pool ? single(m_Steps[i].number) : m_In[i];
        for (std::uint32_t e = m_EdgeBegin[i]; e < m_EdgeBegin[i + 1]; ++e)
            Reach(m_EdgeTo[e], out);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (m_Steps[i].kind != Step::Kind::Pool || m_In[i] == kUnreached)
            continue;
        for (const std::uint32_t earlier : m_Sets[m_In[i]]) {
            if (earlier != m_Steps[i].number && earlier != kManyPools)
                m_Follows.insert(Pair(earlier, m_Steps[i].number));
        }
    }
}

void PoolWays::Decide()
{
    const std::size_t n = m_Steps.size();
    if (!m_Decide ||
        std::none_of(m_Steps.begin(), m_Steps.end(), [](const Step& step) { return step.kind == Step::Kind::If; }))
        return;
    StackTable table(n);
    std::vector<std::uint32_t> in(n + m_Handlers.size(), kUnreached);
    std::vector<std::size_t> pending;
    bool spent = false;
    const auto reach = [&](std::size_t node, std::uint32_t stack) {
        const std::uint32_t before = in[node];
        std::uint32_t after = stack;
        if (before == 0 || stack == 0) {
            after = before == kUnreached ? stack : 0;
        } else if (before != kUnreached && before != stack) {
            KnownStack met = table.Get(before);
            met.Meet(table.Get(stack));
            after = table.Of(met);
        }
        if (after == StackTable::kSpent)
            spent = true;
        else if (after != before) {
            in[node] = after;
            pending.push_back(node);
        }
    };
    const auto branching = [&table](std::uint32_t stack) {
        switch (stack == 0 ? -1 : AS::Branches(table.Get(stack).FromTop(0))) {
        case 1:
            return Branching::Always;
        case 0:
            return Branching::Never;
        default:
            return Branching::Either;
        }
    };
    reach(0, 0);
    std::vector<std::size_t> next;
    while (!pending.empty() && !spent) {
        const std::size_t i = pending.back();
        pending.pop_back();
        if (i >= n) {
            // An exception brings nothing known to the blocks that take it.
            Successors(i, next, Branching::Either);
            for (const std::size_t k : next)
                reach(k, 0);
            continue;
        }
        const Step& step = m_Steps[i];
        const bool pushes = step.effect.operation == StackEffect::Operation::Push;
        // Where nothing is known, only a push of literals makes something known.
        std::uint32_t out = 0;
        if (in[i] != 0 || pushes) {
            KnownStack stack = table.Get(in[i]);
            if (pushes && std::size_t{step.number} + step.effect.pushes > m_Literals.size())
                stack.Clear();
            else
                stack.Apply(step.effect, pushes ? m_Literals.data() + step.number : nullptr, m_Version);
            out = table.Of(stack);
        }
        if (out == StackTable::kSpent) {
            spent = true;
            break;
        }
        // Most steps run on to the next, in the same blocks, which most often nothing
        // else reaches.
        if ((step.kind == Step::Kind::Plain || step.kind == Step::Kind::Pool) && m_Raise[i] == kUnreached) {
            if (i + 1 >= m_ScopeEnd[i])
                continue;
            const std::uint32_t brought = m_Block[i] != m_Block[i + 1] ? 0 : out;
            if (in[i + 1] == kUnreached) {
                in[i + 1] = brought;
                pending.push_back(i + 1);
            } else {
                reach(i + 1, brought);
            }
            continue;
        }
        const Branching taken = step.kind == Step::Kind::If ? branching(in[i]) : Branching::Either;
        Successors(i, next, taken);
        for (const std::size_t k : next) {
            // A function's body, a catch or finally block entered from its try statement,
            // a way into or out of a with or a catch block, and an exception start with
            // nothing known.
            const bool fresh = k >= n || (step.kind == Step::Kind::Function && k == i + 1 && HasBody(i)) ||
                               (step.kind == Step::Kind::Try && k != i + 1) || m_Block[i] != m_Block[k];
            reach(k, fresh ? 0 : out);
        }
    }
    if (spent)
        return;
    m_Branching.assign(n, Branching::Either);
    for (std::size_t i = 0; i < n; ++i) {
        if (m_Steps[i].kind == Step::Kind::If && in[i] != kUnreached)
            m_Branching[i] = branching(in[i]);
    }
}

bool PoolWays::Decides() const
{
    for (std::size_t i = 0; i < m_Branching.size(); ++i) {
        if (m_Branching[i] != Branching::Either && Reached(i))
            return true;
    }
    return false;
}

std::unique_ptr<PoolWays> PoolWays::Undecided() const
{
    auto ways = std::make_unique<PoolWays>(m_Steps, m_Tries, std::vector<KnownValue>(), m_Version, m_Leaving);
    ways->m_Decide = false;
    ways->Run();
    return ways;
}

void PoolWays::Run()
{
    std::vector<std::uint32_t> cuts;
    PlaceScopes(&cuts);
    // Bodies a branch enters from outside, or that run past the block around them, lie
    // in the scope around them: placed again.
    if (FindBodiesRunInPlace(cuts))
        PlaceScopes(nullptr);
    Decide();
    Link();
    Follow();
}

std::uint32_t PoolWays::Chosen(std::size_t step) const
{
    const Pools& pools = PoolsAt(step);
    if (pools.size() == 1)
        return pools.front();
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

namespace {

KnownValue Known(const PackedValue& value)
{
    switch (value.m_Kind) {
    case KIND_DOUBLE:
        return KnownValue::Number(value.m_Double);
    case KIND_FLOAT:
        return KnownValue::Number(value.m_Float);
    case KIND_INTEGER:
        return KnownValue::Number(value.m_Integer);
    case KIND_BOOLEAN:
        return KnownValue::Boolean(value.m_Small != 0);
    default:
        return {};
    }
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
    if (!SetsPoolsOnItsWays(list))
        return;
    using Kind = PoolWays::Step::Kind;
    const std::size_t n = list.Size();
    std::vector<PoolWays::Step> steps(n);
    std::vector<PoolWays::Try> tries;
    std::vector<KnownValue> literals;
    std::vector<KnownValue> pushed;
    // Pools are numbered in the order the list first sets them, after the lack of one.
    std::map<std::vector<std::string>, std::uint32_t> numbers;
    std::vector<std::vector<std::string>> pools(1);
    for (std::size_t i = 0; i < n; ++i) {
        const Action* node = list.GetUnlabeled(i);
        PoolWays::Step& step = steps[i];
        const auto at = static_cast<std::int64_t>(i);
        if (node->Is(ActionPush::instanceOfRegistrator)) {
            const auto* push = static_cast<const ActionPush*>(node);
            pushed.clear();
            for (std::size_t k = 0; k < push->ValueCount(); ++k)
                pushed.push_back(Known(push->PackedAt(k)));
            step = PoolWays::PushOf(pushed, literals);
            continue;
        }
        // An action the player does not know leaves nothing known.
        const ActionCode code = node->GetCode();
        step.effect = code >= 0 && code < 256 ? EffectOf(static_cast<std::uint8_t>(code))
                                              : StackEffect{StackEffect::Operation::Clear, 0, 0};
        if (node->Is(ActionConstantPool::instanceOfRegistrator)) {
            const std::vector<std::string>& strings = static_cast<const ActionConstantPool*>(node)->m_Strings;
            const auto [found, added] = numbers.emplace(strings, static_cast<std::uint32_t>(pools.size()));
            if (added) {
                std::vector<std::string> decoded;
                decoded.reserve(strings.size());
                for (const std::string& s : strings)
                    decoded.push_back(context.DecodeText(s));
                pools.push_back(std::move(decoded));
            }
            step.kind = Kind::Pool;
            step.number = found->second;
        } else if (node->Is(ActionJump::instanceOfRegistrator) || node->Is(ActionIf::instanceOfRegistrator)) {
            step.kind = node->Is(ActionIf::instanceOfRegistrator) ? Kind::If : Kind::Jump;
            step.target = at + static_cast<const Jump*>(node)->m_Offset;
        } else if (node->Is(ActionReturn::instanceOfRegistrator) || node->Is(ActionThrow::instanceOfRegistrator)) {
            step.kind = Kind::Stop;
        } else if (node->Is(DefineFunction::instanceOfRegistrator)) {
            const auto* function = static_cast<const DefineFunction*>(node);
            step.kind = Kind::Function;
            step.target = at + function->m_BodyEnd;
            // A function without a name is left on the stack.
            step.effect.pushes = function->m_Name.empty() ? 1 : 0;
        } else if (node->Is(WaitForFrame::instanceOfRegistrator)) {
            step.kind = Kind::Wait;
            step.target = at + 1 + std::max(static_cast<const WaitForFrame*>(node)->m_SkipCount, 0);
        } else if (node->Is(ActionTry::instanceOfRegistrator)) {
            const auto* statement = static_cast<const ActionTry*>(node);
            PoolWays::Try blocks;
            for (std::size_t part = 0; part < 3; ++part)
                blocks.ends[part] = at + statement->m_Ends[part].offset;
            blocks.hasCatch = statement->m_HasCatch;
            blocks.hasFinally = statement->m_HasFinally;
            step.kind = Kind::Try;
            step.number = static_cast<std::uint32_t>(tries.size());
            tries.push_back(blocks);
        } else if (node->Is(ActionWith::instanceOfRegistrator)) {
            step.kind = Kind::With;
            step.target = at + static_cast<const ActionWith*>(node)->m_BlockEnd;
        }
    }
    PoolWays ways(std::move(steps), std::move(tries), std::move(literals), context.m_SwfVersion,
                  PoolWays::Leaving::Restores);
    ways.Run();
    // The code of an arm the player never takes is read as the bytes would run it.
    const std::unique_ptr<PoolWays> undecided = ways.Decides() ? ways.Undecided() : nullptr;
    bool mixed = false;
    for (std::size_t i = 0; i < n; ++i) {
        Action* node = list.GetUnlabeled(i);
        if (!node->Is(ActionPush::instanceOfRegistrator))
            continue;
        const PoolWays* by = ways.Reached(i) ? &ways : undecided && undecided->Reached(i) ? undecided.get() : nullptr;
        auto* push = static_cast<ActionPush*>(node);
        if (by == nullptr || !push->HasPoolIndexes())
            continue;
        const std::vector<std::uint32_t>& met = by->PoolsAt(i);
        mixed = mixed || (by == &ways && (met.size() > 1 || met.front() == PoolWays::kManyPools));
        const std::uint32_t pool = by->Chosen(i);
        if (pool != PoolWays::kManyPools)
            push->ReadPoolIndexesIn(pools[pool], context.m_Factory);
    }
    if (mixed)
        context.Warn("Ways that set different constant pools meet where a pool index is read: the text reads it in "
                     "the pool set after the others.");
}

} // namespace AS
