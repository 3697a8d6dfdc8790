#include "vexa/tree/as/names.h"

#include "LowCore/actions/ActionTable.h"
#include "LowCore/actions/ActionTags.h"
#include "LowCore/actions/OperandActions.h"
#include "LowCore/actions/PushValues.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/movie/StringItems.h"
#include "as/entry/ASPoolFlow.h"
#include "as/entry/ASReadings.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace vexa::tree::as {

namespace {

// Hands every record of the list to `visit` with its index, whether the list is held
// or kept as bytes (those are read a record at a time).
void for_each_action(const CActionsView& actions, const std::function<void(long, const CAction&)>& visit)
{
    if (!actions)
        return;
    if (actions.Bytes()) {
        actions.ReadEach([&visit](long index, CAction& record) { visit(index, record); });
        return;
    }
    const CActionsItem* list = actions.get();
    for (int i = 0; list && i < list->GetSize(); ++i)
        if (const CAction* record = list->GetAction(i))
            visit(i, *record);
}

void pool_strings(const CAction& record, std::vector<std::string>& into)
{
    const auto* pool = dyn_cast<const CConstantPoolAction>(&record);
    for (int k = 0; pool && pool->m_ConstantPool && k < pool->m_ConstantPool->GetSize(); ++k)
        if (const auto* text = dyn_cast<const C0TrmStringItem>(pool->m_ConstantPool->GetItem(k)))
            into.push_back(text->GetStr());
}

// The text the player makes of a number: fifteen significant digits, written with an
// exponent from 1e15 up and below 1e-5.
std::string number_text(double n)
{
    if (std::isnan(n))
        return "NaN";
    if (std::isinf(n))
        return n < 0 ? "-Infinity" : "Infinity";
    if (n == 0)
        return "0";
    char written[32];
    std::snprintf(written, sizeof written, "%.14e", std::fabs(n));
    const std::string text = written;
    const std::size_t mark = text.find('e');
    std::string digits = text.substr(0, 1) + text.substr(2, mark - 2);
    digits.erase(digits.find_last_not_of('0') + 1);
    const int e = std::atoi(text.c_str() + mark + 1);
    const std::string sign = n < 0 ? "-" : "";
    if (e >= 15 || e < -5)
        return sign + digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") + "e" +
               (e < 0 ? "-" : "+") + std::to_string(std::abs(e));
    if (e < 0)
        return sign + "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + digits;
    const auto whole = static_cast<std::size_t>(e) + 1;
    if (digits.size() <= whole)
        return sign + digits + std::string(whole - digits.size(), '0');
    return sign + digits.substr(0, whole) + "." + digits.substr(whole);
}

// The strings a push holds, and with `numbers` the text of the numbers it holds.
void pushed_strings(const CAction& record, std::vector<std::string>& into, bool numbers = false)
{
    const auto* push = dyn_cast<const CPushAction>(&record);
    for (int k = 0; push && push->m_Data && k < push->m_Data->GetSize(); ++k) {
        const CSWFItem* item = push->m_Data->GetItem(k);
        if (!item)
            continue;
        switch (item->GetClassID()) {
        case ID_CPOString:
            into.push_back(static_cast<const CPOString*>(item)->GetStr());
            break;
        case ID_CPODouble:
            if (numbers)
                into.push_back(number_text(static_cast<const CPODouble*>(item)->m_Value));
            break;
        case ID_CPOU32:
            if (numbers)
                into.push_back(number_text(static_cast<const CPOU32*>(item)->m_Value));
            break;
        case ID_CPOFloat:
            if (numbers)
                into.push_back(number_text(static_cast<const CPOFloat*>(item)->m_Value));
            break;
        default:
            break;
        }
    }
}

void sort_unique(std::vector<std::string>& names)
{
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

std::string dotted(const std::vector<std::string>& path, std::size_t count)
{
    std::string out;
    for (std::size_t k = 0; k < count; ++k)
        out += (k ? "." : "") + path[k];
    return out;
}

// The walk holds this many values and members at most: below the deepest value
// everything is unknown, and a longer path is followed by its last member alone.
constexpr std::size_t max_stack = 256;
constexpr std::size_t max_path = 32;
// Forward branches whose targets it waits for; a script with more is not followed.
constexpr std::size_t max_pending = 1024;
// The bytes of the states it copies for them, over the whole walk; a script that needs
// more is not followed.
constexpr std::size_t max_copied = std::size_t{16} << 20;
// The places one value's strings may come from; a script whose values come from more
// is not followed.
constexpr std::size_t max_sources = 64;
// The different constant pools a script may set for the walk of joins to follow it.
constexpr std::size_t max_pools = 64;
// The ways strings go that the walk of joins keeps, each some 64 bytes with the set that
// tells one kept already: as many as fill the bytes the states copied for branches may.
// A script whose strings go more ways is not followed.
constexpr std::size_t max_edges = max_copied / 64;

// Where a record's branch goes and its blocks end (a function's body, a with block, a
// try statement's try, catch and finally blocks), as indexes of the records the walk
// reads, and whether each is placed.
struct placed {
    std::array<std::int64_t, 3> ends{};
    std::array<bool, 3> valid{};
};

// As the list read them.
placed own_places(const CAction& record)
{
    placed out;
    if (isa<CJumpAction>(&record) || isa<CIfAction>(&record)) {
        const auto& b = static_cast<const CBranchAction&>(record);
        out.ends[0] = b.m_TargetIndex;
        out.valid[0] = b.m_TargetValid;
    } else if (const auto* f = dyn_cast<const CDefineFunctionAction>(&record)) {
        out.ends[0] = f->m_BodyEndIndex;
        out.valid[0] = f->m_BodyEndValid;
    } else if (const auto* f2 = dyn_cast<const CDefineFunction2Action>(&record)) {
        out.ends[0] = f2->m_BodyEndIndex;
        out.valid[0] = f2->m_BodyEndValid;
    } else if (const auto* w = dyn_cast<const CWithAction>(&record)) {
        out.ends[0] = w->m_BlockEndIndex;
        out.valid[0] = w->m_BlockEndValid;
    } else if (const auto* t = dyn_cast<const CTryAction>(&record)) {
        out.ends = {t->m_TryEndIndex, t->m_CatchEndIndex, t->m_FinallyEndIndex};
        out.valid = {t->m_TryEndValid, t->m_CatchEndValid, t->m_FinallyEndValid};
    }
    return out;
}

// What the record at `index` of `size` records does to the ways the player takes, for
// AS::PoolWays; `pool` numbers the pool a ConstantPool sets. A branch the list could
// not place leaves the script, as the decompiler reads it; a block that ends inside a
// record ends at the next. What it does to the stack is left to effect_of.
AS::PoolWays::Step way_step(long index, const CAction* record, const placed& where, std::size_t size,
                            std::uint32_t pool, std::vector<AS::PoolWays::Try>& tries)
{
    using Kind = AS::PoolWays::Step::Kind;
    using Step = AS::PoolWays::Step;
    const auto end = static_cast<std::int64_t>(size);
    const auto block_end = [&](std::size_t part) {
        return where.valid[part] || where.ends[part] > index ? where.ends[part] : end;
    };
    const auto make = [](Kind kind, std::uint32_t number, std::int64_t at) {
        Step step;
        step.kind = kind;
        step.number = number;
        step.target = at;
        return step;
    };
    const auto target = [&](Kind kind) { return make(kind, 0, where.valid[0] ? where.ends[0] : end); };
    if (!record)
        return target(Kind::Jump);
    using namespace SwfAction;
    switch (record->m_ActionCode) {
    case ConstantPool:
        return make(Kind::Pool, pool, 0);
    case Jump:
        return target(Kind::Jump);
    case If:
        return target(Kind::If);
    case Return:
    case Throw:
    case End:
        return make(Kind::Stop, 0, 0);
    case DefineFunction:
    case DefineFunction2:
        return target(Kind::Function);
    case WaitForFrame:
    case WaitForFrame2: {
        int skip = 0;
        if (const auto* w = dyn_cast<const CWaitForFrameAction>(record))
            skip = w->m_SkipCount;
        else if (const auto* w2 = dyn_cast<const CWaitForFrame2Action>(record))
            skip = w2->m_SkipCount;
        return make(Kind::Wait, 0, index + 1 + skip);
    }
    case With:
        return make(Kind::With, 0, block_end(0));
    case Try:
        if (const auto* t = dyn_cast<const CTryAction>(record)) {
            tries.push_back(
                {{block_end(0), block_end(1), block_end(2)}, t->m_CatchBlockFlag != 0, t->m_FinallyBlockFlag != 0});
            return make(Kind::Try, static_cast<std::uint32_t>(tries.size() - 1), 0);
        }
        break;
    default:
        break;
    }
    return {};
}

// Whether the record defines a function, and the name it declares: null or empty for
// a function left on the stack.
bool defines_function(const CAction& record, const C0TrmStringItem*& name)
{
    if (const auto* f = dyn_cast<const CDefineFunctionAction>(&record)) {
        name = f->m_Name.get();
        return true;
    }
    if (const auto* f2 = dyn_cast<const CDefineFunction2Action>(&record)) {
        name = f2->m_Name.get();
        return true;
    }
    return false;
}

// What a record does to the values on the stack that AS::PoolWays follows: a plain step
// with its effect, and for a push with known values where they begin in `literals`,
// which they go into; `values` is room for a push's values. A jump a reading made is
// null.
AS::PoolWays::Step effect_of(const CAction* record, std::vector<AS::KnownValue>& literals,
                             std::vector<AS::KnownValue>& values)
{
    AS::PoolWays::Step step;
    if (!record)
        return step;
    const std::uint8_t code = record->m_ActionCode;
    step.effect = AS::EffectOf(code);
    if (code != SwfAction::Push && code != SwfAction::DefineFunction && code != SwfAction::DefineFunction2)
        return step;
    if (const auto* push = dyn_cast<const CPushAction>(record)) {
        values.clear();
        for (int k = 0; push->m_Data && k < push->m_Data->GetSize(); ++k) {
            const CSWFItem* item = push->m_Data->GetItem(k);
            AS::KnownValue v;
            switch (item ? item->GetClassID() : 0) {
            case ID_CPODouble:
                v = AS::KnownValue::Number(static_cast<const CPODouble*>(item)->m_Value);
                break;
            case ID_CPOFloat:
                v = AS::KnownValue::Number(static_cast<const CPOFloat*>(item)->m_Value);
                break;
            case ID_CPOU32:
                v = AS::KnownValue::Number(static_cast<const CPOU32*>(item)->m_Value);
                break;
            case ID_CPOBoolean:
                v = AS::KnownValue::Boolean(static_cast<const CPOBoolean*>(item)->m_Value != 0);
                break;
            default:
                break;
            }
            values.push_back(v);
        }
        return AS::PoolWays::PushOf(values, literals);
    }
    // A function without a name is left on the stack.
    const C0TrmStringItem* name = nullptr;
    if (defines_function(*record, name) && (!name || name->GetStr().empty()))
        step.effect.pushes = 1;
    return step;
}

// What the walk knows of a value on the stack or in a register.
struct value {
    enum class kind : std::uint8_t {
        unknown,
        text,
        number,
        // A variable and members of it: `_global.com.game`.
        path,
        // What the script makes itself: a function, an object with members, an empty
        // object (a package, when set on a path).
        function,
        object,
        package,
    };
    value() = default;
    value(kind made) : what(made) {}

    kind what = kind::unknown;
    std::string text;
    double number = 0;
    std::vector<std::string> members; // of a path: the variable first
    // Where the strings it may begin with come from, as nodes of the script's flow:
    // followed only by the walk of joins.
    std::vector<std::uint32_t> sources;
    // Its text is never empty (a number, a boolean, a string with characters): a join
    // it starts begins with its own text, not with what is joined to it.
    bool nonempty = false;

    bool made() const { return what == kind::function || what == kind::object || what == kind::package; }
    // The walk knows what object it is (a string, a number, what a variable holds, what
    // the script makes), whose members' names are then only names.
    bool known() const { return what != kind::unknown; }
    // The same value, wherever its strings come from.
    bool same(const value& other) const
    {
        return what == other.what && text == other.text && number == other.number && members == other.members;
    }
};

struct state {
    std::vector<value> stack; // the top last
    std::map<std::uint8_t, value> registers;
};

std::size_t bytes_of(const value& v)
{
    std::size_t n = sizeof v + v.text.size() + v.sources.size() * sizeof(std::uint32_t);
    for (const std::string& m : v.members)
        n += sizeof m + m.size();
    return n;
}

std::size_t bytes_of(const state& s)
{
    std::size_t n = 0;
    for (const value& v : s.stack)
        n += bytes_of(v);
    for (const auto& [r, v] : s.registers)
        n += bytes_of(v);
    return n;
}

// The path a variable's name stands for: "a.b", "/a/b:c" name members of a variable.
std::vector<std::string> variable(const std::string& name)
{
    std::vector<std::string> path;
    std::string part;
    for (const char c : name + ".") {
        if (c == '.' || c == '/' || c == ':') {
            if (!part.empty() && path.size() < max_path)
                path.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    return path;
}

// Where the strings of a script may go, for the names it makes by joining them. Each
// node is a string the script holds or a place that holds values: a variable or member
// by its name (whichever object it belongs to), a register, the arguments handed at
// one place of a call, what functions return, what is kept under a name made as the
// script runs, the names it gives members (which a for-in hands out), what is handed
// to the functions of one name. The flow follows no order: a place holds whatever any
// action stores into it. A node is begun where what it holds may start a name: the
// left-hand side of a join, and every value whose use the walk does not follow.
class flow {
public:
    enum class place : char {
        text = 't',
        name = 'n',
        reg = 'r',
        argument = 'a',
        returned = 'f',
        made_name = '*',
        member_names = 'm',
        callee = 'c',
    };

    std::uint32_t node(place kind, const std::string& name)
    {
        const auto [at, added] =
            m_ids.try_emplace(static_cast<char>(kind) + name, static_cast<std::uint32_t>(m_nodes.size()));
        if (added)
            m_nodes.push_back({kind == place::text ? name : std::string(), kind == place::text, false, {}});
        return at->second;
    }

    // A place holds each source once, and a join begins with each once: the flow
    // reaches the same nodes without the repeats. Past max_edges it keeps no more.
    void store(std::uint32_t into, const std::vector<std::uint32_t>& sources)
    {
        for (const std::uint32_t source : sources)
            if (!full() && m_edges.insert(std::uint64_t{into} << 32 | source).second)
                m_nodes[into].stored.push_back(source);
    }

    // A name may begin with a string from these.
    void begin(const std::vector<std::uint32_t>& sources)
    {
        for (const std::uint32_t n : sources)
            if (!full() && !m_nodes[n].begun) {
                m_nodes[n].begun = true;
                ++m_begun;
            }
    }

    // It holds more than max_edges: it no longer says where the strings go.
    bool full() const { return m_edges.size() + m_begun > max_edges; }

    // The strings a name may begin with, in no order; into `also` those that only the
    // nodes `more` add when they are begun too.
    void starts(std::vector<std::string>& into, const std::vector<std::uint32_t>& more,
                std::vector<std::string>& also) const
    {
        std::vector<bool> seen(m_nodes.size());
        std::vector<std::uint32_t> next;
        const auto reach = [&seen, &next](std::uint32_t n) {
            if (!seen[n]) {
                seen[n] = true;
                next.push_back(n);
            }
        };
        const auto gather = [&](std::vector<std::string>& out) {
            while (!next.empty()) {
                const entry& at = m_nodes[next.back()];
                next.pop_back();
                if (at.text_node && !at.text.empty())
                    out.push_back(at.text);
                for (const std::uint32_t n : at.stored)
                    reach(n);
            }
        };
        for (std::uint32_t n = 0; n < m_nodes.size(); ++n)
            if (m_nodes[n].begun)
                reach(n);
        gather(into);
        for (const std::uint32_t n : more)
            reach(n);
        gather(also);
    }

private:
    struct entry {
        std::string text;
        bool text_node;
        bool begun;
        std::vector<std::uint32_t> stored;
    };
    std::vector<entry> m_nodes;
    std::unordered_map<std::string, std::uint32_t> m_ids;
    std::unordered_set<std::uint64_t> m_edges;
    std::size_t m_begun = 0;
};

// A walk of a script's actions: it follows the stack and the registers action by
// action, and along forward branches. Walking for definitions, it sees which paths an
// init-clip script sets outside its function bodies, and to what. Walking for joins,
// it goes into function bodies too, and follows the strings each value may begin with
// to where the value is used. A string may start a name unless every use of it is
// one the walk knows is no start: a trace, a comparison, arithmetic, the right-hand
// side of a join whose left side has characters, the name of a variable, or of a
// member of an object the walk knows, a target. What the walk does not follow may
// start one: what is kept where other scripts read it (variables and members, the
// registers scripts share, what functions return, what is thrown), elements of array
// and object literals, what is handed to functions the script does not define, a
// member's name on an object it does not know, the locals of a script that reads
// variables by names it makes, and every value it loses track of. Walking for joins
// along the ways the player takes, it passes over the actions the player never runs,
// and reads a pool index in each pool the player may have in force there.
class walk {
public:
    enum class purpose : std::uint8_t { definitions, joins };

    explicit walk(purpose why) : m_purpose(why) {}
    // The ways the player takes through the records the walk of joins reads, and the
    // constant pools they set, by their numbers less one.
    void follow(const AS::PoolWays& ways, std::vector<std::vector<std::string>> pools)
    {
        m_ways = &ways;
        m_pools = std::move(pools);
    }
    // `record` is null for a jump a reading of the player's made.
    void step(long index, const CAction* record, const placed& where);
    defined_names finish();
    // Once the walk of joins has seen every action: begins what it handed to
    // functions the script does not define, and the locals a made name may read.
    void settle();
    // The walk of joins could not follow the script.
    bool lost() const { return m_lost || m_flow.full(); }
    // The strings a name may begin with; into `frames` those that only frames handed
    // to gotoAndStop or gotoAndPlay may: names where another script defines either.
    void starts(std::vector<std::string>& into, std::vector<std::string>& frames) const
    {
        m_flow.starts(into, m_frame_calls, frames);
    }
    // The script may define a function or method named gotoAndStop or gotoAndPlay.
    bool defines_goto() const { return m_defines_goto; }

private:
    struct written {
        std::vector<std::string> path; // without a leading "_global"
        value::kind what;
    };
    // A function body the walk of joins is in, and what it left around it.
    struct around {
        long end;
        state outer;
        bool alive;
        std::map<long, state> pending;
        // A function expression, which leaves the function on the stack.
        bool expression;
        std::uint32_t registers;
        bool shared_registers;
        // The body may run in place, on past its end (AS::PoolWays::RunsInPlace): what
        // it leaves then goes on into the code after it, where the walk does not
        // follow it.
        bool in_place;
    };

    bool joining() const { return m_purpose == purpose::joins; }
    value pop();
    void push(value v);
    void arrive(long index);
    void branch(long target);
    // What two ways into one action agree on: the values at the same distance from the
    // top that are the same, and the registers that hold the same; the strings either
    // may begin with.
    void merge(state& into, const state& other);
    void unite(std::vector<std::uint32_t>& into, const std::vector<std::uint32_t>& other);
    void from(value& v, flow::place kind, const std::string& name);
    // The arguments of a call, under their count; false when the count is not known,
    // and then nothing below is.
    bool arguments(std::vector<value>& out);
    // Hands the arguments to the places of the parameters, and with them the object a
    // method is called on, to the functions named `callee`; what is handed to a
    // function whose name is not known is not followed.
    void hand(const std::vector<value>& args, const value& callee, const value* object = nullptr);
    // What a value holds may start a name: its use is not followed.
    void escape(const value& v);
    // The values on the stack are no longer followed.
    void escape_stack(state& s);
    // A call of the function `name`, or of the method `name` of `object`: what it
    // answers.
    value call(const value& name, const value& object = {}, bool method = false);
    void assign(std::vector<std::string> path, const value& v);
    void set_member(const value& object, const value& name, const value& v);
    value member(const value& object, const value& name) const;
    value pushed(const CSWFItem& item);
    // The place a variable's or a member's name stands for.
    std::uint32_t variable_place(const value& name);
    std::uint32_t member_place(const value& name);
    // Keeps `v` in the member `name`, which a for-in may then hand out.
    void set_member_named(const value& name, const value& v);
    void keep(std::uint32_t place, const value& v);
    // The strings a join of `left` and `right` may begin with: those of `left`, and
    // those of `right` in place of an empty one.
    std::vector<std::uint32_t> joined(const value& left, const value& right);
    // The place of a register of the function the walk is in.
    std::uint32_t register_place(std::uint8_t r);
    // A function value kept under `name`: calls by that name are calls the walk follows.
    void defines(const value& name, const value& v);
    void enter(const CAction& record, long end, bool expression, bool in_place);
    void leave();
    // The player may also go where the ways say besides the record's own way: there
    // the walk takes what the stack holds here.
    void other_way(long index);

    purpose m_purpose;
    state m_now;
    bool m_alive = true;
    std::map<long, state> m_pending;
    long m_body_end = -1;
    std::vector<std::string> m_pool;
    const AS::PoolWays* m_ways = nullptr;
    std::vector<std::vector<std::string>> m_pools;
    long m_index = 0;
    std::vector<written> m_written;
    std::vector<std::string> m_leaves;
    std::vector<std::string> m_registered;
    std::vector<std::string> m_top_strings;
    std::size_t m_copied = 0;
    bool m_lost = false;
    flow m_flow;
    std::vector<around> m_bodies;
    // Each function of the second kind has registers of its own, numbered from 1; the
    // others share those of the script, which the player keeps for every script.
    std::uint32_t m_registers = 0;
    std::uint32_t m_functions = 0;
    bool m_shared_registers = true;
    // The names functions are kept under, and the places of the calls by each name.
    std::unordered_set<std::string> m_function_names;
    std::unordered_map<std::string, std::uint32_t> m_callees;
    // The locals and parameters of function bodies, and whether the script reads a
    // variable by a name it makes, which may be one of them.
    std::vector<std::uint32_t> m_locals;
    bool m_made_reads = false;
    // The places of the calls of the player's gotoAndStop and gotoAndPlay, and whether
    // the script may define a function of either name.
    std::vector<std::uint32_t> m_frame_calls;
    bool m_defines_goto = false;
};

// Whether a name is that of the player's gotoAndStop or gotoAndPlay, in any case: the
// player of version 6 and older finds names in any case, and a definition in another
// case errs toward names.
bool goto_name(const std::string& name)
{
    if (name.size() != 11)
        return false;
    std::string lower = name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower == "gotoandstop" || lower == "gotoandplay";
}

// Whether keeping `v` under the name `name` may define a function of the player's
// goto names: a function, or what the walk does not know.
bool may_define_goto(const value& name, const value& v)
{
    if (name.what != value::kind::text)
        return false;
    const std::vector<std::string> path = variable(name.text);
    return !path.empty() && goto_name(path.back()) &&
           (v.what == value::kind::unknown || v.what == value::kind::path || v.what == value::kind::function);
}

value walk::pop()
{
    if (m_now.stack.empty())
        return {};
    value top = std::move(m_now.stack.back());
    m_now.stack.pop_back();
    return top;
}

void walk::push(value v)
{
    if (m_now.stack.size() == max_stack) {
        escape(m_now.stack.front());
        m_now.stack.erase(m_now.stack.begin());
    }
    m_now.stack.push_back(std::move(v));
}

void walk::escape(const value& v)
{
    if (joining())
        m_flow.begin(v.sources);
}

void walk::escape_stack(state& s)
{
    for (const value& v : s.stack)
        escape(v);
    s.stack.clear();
}

void walk::branch(long target)
{
    m_copied += bytes_of(m_now);
    if (m_copied > max_copied) {
        m_lost = true;
        return;
    }
    const auto [at, added] = m_pending.try_emplace(target, m_now);
    if (!added)
        merge(at->second, m_now);
    if (m_pending.size() > max_pending)
        m_lost = true;
}

void walk::other_way(long index)
{
    if (!m_ways)
        return;
    const std::size_t way = m_ways->OtherWay(static_cast<std::size_t>(index));
    if (way < m_ways->Size() && static_cast<long>(way) > index)
        branch(static_cast<long>(way));
}

void walk::arrive(long index)
{
    // Targets passed over lie in function bodies or nowhere.
    while (!m_pending.empty() && m_pending.begin()->first < index) {
        escape_stack(m_pending.begin()->second);
        m_pending.erase(m_pending.begin());
    }
    if (!m_pending.empty() && m_pending.begin()->first == index) {
        if (m_alive)
            merge(m_now, m_pending.begin()->second);
        else
            m_now = std::move(m_pending.begin()->second);
        m_pending.erase(m_pending.begin());
    } else if (!m_alive) {
        // Reached by a way the walk did not see: nothing is known.
        m_now = state{};
    }
    m_alive = true;
}

void walk::unite(std::vector<std::uint32_t>& into, const std::vector<std::uint32_t>& other)
{
    for (const std::uint32_t n : other)
        if (std::find(into.begin(), into.end(), n) == into.end())
            into.push_back(n);
    if (into.size() > max_sources)
        m_lost = true;
}

void walk::merge(state& into, const state& other)
{
    const std::size_t n = std::min(into.stack.size(), other.stack.size());
    // What lies below the shallower stack is no longer known.
    for (const state* s : {static_cast<const state*>(&into), &other})
        for (std::size_t k = 0; k + n < s->stack.size(); ++k)
            escape(s->stack[k]);
    std::vector<value> merged(n);
    for (std::size_t k = 0; k < n; ++k) {
        const value& a = into.stack[into.stack.size() - n + k];
        const value& b = other.stack[other.stack.size() - n + k];
        if (a.same(b))
            merged[k] = a;
        else
            merged[k].sources = a.sources;
        merged[k].nonempty = a.nonempty && b.nonempty;
        unite(merged[k].sources, b.sources);
    }
    into.stack = std::move(merged);
    std::erase_if(into.registers, [&other](const auto& kept) {
        const auto found = other.registers.find(kept.first);
        return found == other.registers.end() || !found->second.same(kept.second);
    });
    for (auto& [r, v] : into.registers) {
        const value& b = other.registers.at(r);
        v.nonempty = v.nonempty && b.nonempty;
        unite(v.sources, b.sources);
    }
}

void walk::from(value& v, flow::place kind, const std::string& name)
{
    if (joining())
        unite(v.sources, {m_flow.node(kind, name)});
}

bool walk::arguments(std::vector<value>& out)
{
    const value count = pop();
    if (count.what != value::kind::number || !(count.number >= 0) || count.number > static_cast<double>(max_stack) ||
        count.number != std::floor(count.number)) {
        escape_stack(m_now);
        return false;
    }
    for (auto n = static_cast<std::size_t>(count.number); n > 0; --n)
        out.push_back(pop());
    return true;
}

void walk::hand(const std::vector<value>& args, const value& callee, const value* object)
{
    if (!joining())
        return;
    std::vector<std::string> path;
    if (callee.what == value::kind::text)
        path = variable(callee.text);
    const std::uint32_t calls =
        path.empty() ? 0 : m_callees.try_emplace(path.back(), m_flow.node(flow::place::callee, path.back())).first->second;
    const auto handed = [&](const value& v) {
        if (path.empty())
            escape(v);
        else
            keep(calls, v);
    };
    // A function may also read its arguments as members of `arguments`.
    const std::uint32_t members = m_flow.node(flow::place::made_name, {});
    for (std::size_t k = 0; k < args.size(); ++k) {
        keep(m_flow.node(flow::place::argument, std::to_string(k)), args[k]);
        keep(members, args[k]);
        handed(args[k]);
    }
    // A method may answer with what it is called on (valueOf, substr), which it holds
    // as `this`.
    if (object) {
        keep(m_flow.node(flow::place::name, "this"), *object);
        handed(*object);
    }
}

void walk::defines(const value& name, const value& v)
{
    if (v.what != value::kind::function || name.what != value::kind::text)
        return;
    if (const std::vector<std::string> path = variable(name.text); !path.empty())
        m_function_names.insert(path.back());
}

void walk::settle()
{
    // A frame handed to the player's own gotoAndStop or gotoAndPlay is only a frame,
    // unless a script defines a function of that name.
    for (const auto& [name, calls] : m_callees) {
        if (m_function_names.count(name))
            continue;
        if (name == "gotoAndStop" || name == "gotoAndPlay")
            m_frame_calls.push_back(calls);
        else
            m_flow.begin({calls});
    }
    if (m_made_reads)
        m_flow.begin(m_locals);
}

// A string handed to a call may be a name the call defines: the symbol
// Object.registerClass registers a class for, a property addProperty adds (one added
// to what the script makes itself, a prototype's, is reached through that). Any string
// handed to a function the walk cannot name may be either.
value walk::call(const value& name, const value& object, bool method)
{
    std::vector<value> args;
    arguments(args);
    value answer;
    if (joining()) {
        // "a".concat(b, c) and [a, b].join(c) begin with what they are called on, or
        // with what is joined to it where that may be empty.
        if (name.what == value::kind::text && (name.text == "concat" || name.text == "join")) {
            value rest;
            for (const value& v : args) {
                unite(rest.sources, v.sources);
                rest.nonempty = rest.nonempty || v.nonempty;
            }
            answer.sources = joined(object, rest);
            answer.nonempty = object.nonempty || rest.nonempty;
        } else {
            hand(args, name, method ? &object : nullptr);
            from(answer, flow::place::returned, {});
            // A property added under the name, whose getter may answer a function.
            if (name.what == value::kind::text && name.text == "addProperty" && !args.empty() &&
                args[0].what == value::kind::text && goto_name(args[0].text))
                m_defines_goto = true;
        }
        return answer;
    }
    const bool named = name.what == value::kind::text;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const value& v = args[k];
        if (!named) {
            if (v.what == value::kind::text && !object.made())
                m_leaves.push_back(v.text);
        } else if (k == 0 && name.text == "registerClass" &&
                   (v.what == value::kind::text || v.what == value::kind::number)) {
            const std::string symbol = v.what == value::kind::text ? v.text : number_text(v.number);
            m_leaves.push_back(symbol);
            m_registered.push_back(symbol);
        } else if (k == 0 && name.text == "addProperty" && v.what == value::kind::text && !object.made()) {
            m_leaves.push_back(v.text);
        }
    }
    return answer;
}

void walk::assign(std::vector<std::string> path, const value& v)
{
    if (!path.empty() && path.front() == "_global")
        path.erase(path.begin());
    if (!path.empty())
        m_written.push_back({std::move(path), v.what});
}

void walk::set_member(const value& object, const value& name, const value& v)
{
    if (object.made())
        return;
    if (name.what != value::kind::text) {
        // A member whose name the script makes: any of its strings may be it.
        m_lost = true;
        return;
    }
    if (object.what == value::kind::path && object.members.size() < max_path) {
        std::vector<std::string> path = object.members;
        path.push_back(name.text);
        assign(std::move(path), v);
    } else {
        m_leaves.push_back(name.text);
    }
}

value walk::member(const value& object, const value& name) const
{
    if (object.made())
        return {value::kind::object};
    if (object.what != value::kind::path || name.what != value::kind::text || object.members.size() >= max_path)
        return {};
    value out = object;
    out.members.push_back(name.text);
    return out;
}

std::uint32_t walk::variable_place(const value& name)
{
    if (name.what == value::kind::text)
        if (const std::vector<std::string> path = variable(name.text); !path.empty())
            return m_flow.node(flow::place::name, path.back());
    return m_flow.node(flow::place::made_name, {});
}

void walk::set_member_named(const value& name, const value& v)
{
    keep(member_place(name), v);
    keep(m_flow.node(flow::place::member_names, {}), name);
}

std::uint32_t walk::member_place(const value& name)
{
    if (name.what == value::kind::text)
        return m_flow.node(flow::place::name, name.text);
    return m_flow.node(flow::place::made_name, {});
}

void walk::keep(std::uint32_t place, const value& v)
{
    if (!v.sources.empty())
        m_flow.store(place, v.sources);
}

std::vector<std::uint32_t> walk::joined(const value& left, const value& right)
{
    std::vector<std::uint32_t> out = left.sources;
    const auto empty = std::find(out.begin(), out.end(), m_flow.node(flow::place::text, {}));
    if (empty != out.end())
        out.erase(empty);
    if (!left.nonempty)
        unite(out, right.sources);
    m_flow.begin(out);
    return out;
}

std::uint32_t walk::register_place(std::uint8_t r)
{
    return m_flow.node(flow::place::reg, std::to_string(m_registers) + ":" + std::to_string(r));
}

void walk::enter(const CAction& record, long end, bool expression, bool in_place)
{
    m_bodies.push_back(
        {end, std::move(m_now), m_alive, std::move(m_pending), expression, m_registers, m_shared_registers, in_place});
    m_now = state{};
    m_pending.clear();
    m_alive = true;
    // Its parameters hold what the calls of the script hand at their places.
    const auto parameter = [this](std::size_t k, std::uint32_t place) {
        m_flow.store(place, {m_flow.node(flow::place::argument, std::to_string(k))});
    };
    const auto local = [this](const std::string& name) {
        const std::uint32_t place = m_flow.node(flow::place::name, name);
        m_locals.push_back(place);
        return place;
    };
    if (const auto* f = dyn_cast<const CDefineFunctionAction>(&record)) {
        m_shared_registers = true;
        for (int k = 0; f->m_Params && k < f->m_Params->GetSize(); ++k)
            if (const auto* name = dyn_cast<const C0TrmStringItem>(f->m_Params->GetItem(k)))
                parameter(static_cast<std::size_t>(k), local(name->GetStr()));
    } else if (const auto* f2 = dyn_cast<const CDefineFunction2Action>(&record)) {
        m_registers = ++m_functions;
        m_shared_registers = false;
        // The player puts what the function asks for in its first registers, in this
        // order: what the walk knows by those names.
        std::uint8_t next = 1;
        for (const auto& [asked, name] : {std::pair{f2->m_PreloadThisFlag, "this"},
                                          {f2->m_PreloadArgumentsFlag, "arguments"},
                                          {f2->m_PreloadSuperFlag, "super"},
                                          {f2->m_PreloadRootFlag, "_root"},
                                          {f2->m_PreloadParentFlag, "_parent"},
                                          {f2->m_PreloadGlobalFlag, "_global"}}) {
            if (!asked)
                continue;
            value preloaded(value::kind::path);
            preloaded.members = {name};
            preloaded.sources = {m_flow.node(flow::place::name, name)};
            m_flow.store(register_place(next), preloaded.sources);
            m_now.registers[next++] = std::move(preloaded);
        }
        for (int k = 0; f2->m_Params && k < f2->m_Params->GetSize(); ++k)
            if (const auto* p = dyn_cast<const CRegisterParam>(f2->m_Params->GetItem(k))) {
                const std::string name = p->m_TrmString ? p->m_TrmString->GetStr() : std::string();
                parameter(static_cast<std::size_t>(k), p->m_Register != 0 ? register_place(p->m_Register) : local(name));
            }
    }
    // Run in place, the body stores into the registers of the code around it.
    m_shared_registers = m_shared_registers || in_place;
}

void walk::leave()
{
    around body = std::move(m_bodies.back());
    m_bodies.pop_back();
    if (body.in_place) {
        if (m_alive)
            escape_stack(m_now);
        for (auto& [target, waiting] : m_pending)
            escape_stack(waiting);
    }
    m_now = std::move(body.outer);
    m_alive = body.alive;
    m_pending = std::move(body.pending);
    m_registers = body.registers;
    m_shared_registers = body.shared_registers;
    if (body.expression)
        push({value::kind::function});
}

value walk::pushed(const CSWFItem& item)
{
    const auto number = [this](double n) {
        value out(value::kind::number);
        out.number = n;
        out.nonempty = true;
        from(out, flow::place::text, number_text(n));
        return out;
    };
    value v;
    switch (item.GetClassID()) {
    case ID_CPOString:
        v.what = value::kind::text;
        v.text = static_cast<const CPOString&>(item).GetStr();
        v.nonempty = !v.text.empty();
        from(v, flow::place::text, v.text);
        break;
    case ID_CPODictionaryU8:
    case ID_CPODictionaryU16: {
        const std::size_t index = item.GetClassID() == ID_CPODictionaryU8
                                      ? static_cast<const CPODictionaryU8&>(item).m_Index
                                      : static_cast<const CPODictionaryU16&>(item).m_Index;
        // The text is the one the decompiler reads, in the pool chosen of those in
        // force; each other pool in force may give it another.
        const std::vector<std::string>* chosen = &m_pool;
        std::vector<const std::vector<std::string>*> others;
        if (m_ways) {
            const std::uint32_t pick = m_ways->Chosen(static_cast<std::size_t>(m_index));
            const std::vector<std::uint32_t>& met = m_ways->PoolsAt(static_cast<std::size_t>(m_index));
            static const std::vector<std::string> none;
            chosen = pick == AS::PoolWays::kNoPool || pick == AS::PoolWays::kManyPools ? &none : &m_pools[pick - 1];
            if (met.front() == AS::PoolWays::kManyPools) {
                for (const std::vector<std::string>& pool : m_pools)
                    others.push_back(&pool);
            } else {
                for (const std::uint32_t pool : met)
                    if (pool != AS::PoolWays::kNoPool)
                        others.push_back(&m_pools[pool - 1]);
            }
        }
        if (index < chosen->size()) {
            v.what = value::kind::text;
            v.text = (*chosen)[index];
            v.nonempty = !v.text.empty();
            from(v, flow::place::text, v.text);
        }
        for (const std::vector<std::string>* pool : others)
            if (index < pool->size() && (index >= chosen->size() || (*pool)[index] != (*chosen)[index])) {
                v.nonempty = v.nonempty && !(*pool)[index].empty();
                from(v, flow::place::text, (*pool)[index]);
            }
        break;
    }
    case ID_CPOStoreRegister: {
        const std::uint8_t r = static_cast<const CPOStoreRegister&>(item).m_Register;
        if (const auto found = m_now.registers.find(r); found != m_now.registers.end())
            v = found->second;
        if (joining())
            unite(v.sources, {register_place(r)});
        break;
    }
    case ID_CPODouble:
        v = number(static_cast<const CPODouble&>(item).m_Value);
        break;
    case ID_CPOU32:
        v = number(static_cast<const CPOU32&>(item).m_Value);
        break;
    case ID_CPOFloat:
        v = number(static_cast<const CPOFloat&>(item).m_Value);
        break;
    case ID_CPOBoolean:
        v.what = value::kind::number;
        v.number = static_cast<const CPOBoolean&>(item).m_Value != 0;
        v.nonempty = true;
        break;
    default:
        break;
    }
    return v;
}

void walk::step(long index, const CAction* at, const placed& where)
{
    if (joining()) {
        while (!m_bodies.empty() && index >= m_bodies.back().end)
            leave();
        m_index = index;
        if (m_ways && !m_ways->Reached(static_cast<std::size_t>(index))) {
            // The player never runs it: no way runs on from it either.
            m_alive = false;
            return;
        }
        if (!at) {
            if (lost())
                return;
            arrive(index);
            if (where.valid[0] && where.ends[0] > index)
                branch(where.ends[0]);
            else
                for (const value& v : m_now.stack)
                    escape(v);
            m_alive = false;
            return;
        }
    } else {
        if (index < m_body_end)
            return;
        pool_strings(*at, m_top_strings);
        pushed_strings(*at, m_top_strings);
    }
    const CAction& record = *at;
    const C0TrmStringItem* function_name = nullptr;
    long body_end = -1;
    if (defines_function(record, function_name))
        body_end = where.valid[0] ? where.ends[0] : LONG_MAX;
    if (!joining() && body_end >= 0)
        m_body_end = body_end;
    if (lost())
        return;
    arrive(index);
    using namespace SwfAction;
    switch (record.m_ActionCode) {
    case ConstantPool:
        m_pool.clear();
        pool_strings(record, m_pool);
        break;
    case Push:
        if (const auto* values = dyn_cast<const CPushAction>(&record))
            for (int k = 0; values->m_Data && k < values->m_Data->GetSize(); ++k)
                if (const CSWFItem* item = values->m_Data->GetItem(k))
                    push(pushed(*item));
        break;
    case WaitForFrame2:
        pop();
        other_way(index);
        break;
    case Pop:
    case Trace:
    case RemoveSprite:
    case SetTarget2:
    case GotoFrame2:
    case Call:
    case With:
        pop();
        break;
    case PushDuplicate: {
        value top = pop();
        push(top);
        push(std::move(top));
        break;
    }
    case StackSwap: {
        value a = pop();
        value b = pop();
        push(std::move(a));
        push(std::move(b));
        break;
    }
    case StoreRegister:
        if (const auto* store = dyn_cast<const CStoreRegister2Action>(&record)) {
            m_now.registers[store->m_Register] = m_now.stack.empty() ? value{} : m_now.stack.back();
            if (joining() && !m_now.stack.empty()) {
                keep(register_place(store->m_Register), m_now.stack.back());
                if (m_shared_registers)
                    escape(m_now.stack.back());
            }
        }
        break;
    case GetVariable: {
        const value name = pop();
        value v;
        if (name.what == value::kind::text) {
            v.members = variable(name.text);
            if (!v.members.empty())
                v.what = value::kind::path;
        }
        if (joining()) {
            v.sources = {variable_place(name)};
            m_made_reads = m_made_reads || name.what != value::kind::text;
        }
        push(std::move(v));
        break;
    }
    case SetVariable:
    case DefineLocal: {
        const value v = pop();
        const value name = pop();
        if (joining()) {
            const std::uint32_t place = variable_place(name);
            keep(place, v);
            defines(name, v);
            m_defines_goto = m_defines_goto || may_define_goto(name, v);
            // A function's local is its own; what else is kept under a name, other
            // scripts may read.
            if (record.m_ActionCode == DefineLocal && !m_bodies.empty())
                m_locals.push_back(place);
            else
                escape(v);
        } else if (name.what == value::kind::text) {
            assign(variable(name.text), v);
        } else {
            m_lost = true;
        }
        break;
    }
    case DefineLocal2: {
        const value name = pop();
        if (!joining() && name.what == value::kind::text)
            assign(variable(name.text), {});
        break;
    }
    case GetMember: {
        const value name = pop();
        const value object = pop();
        value v = member(object, name);
        if (joining()) {
            v.sources = {member_place(name)};
            if (!object.known())
                escape(name);
        }
        push(std::move(v));
        break;
    }
    case SetMember: {
        const value v = pop();
        const value name = pop();
        const value object = pop();
        if (joining()) {
            set_member_named(name, v);
            defines(name, v);
            m_defines_goto = m_defines_goto || may_define_goto(name, v);
            escape(v);
            if (!object.known())
                escape(name);
        } else {
            set_member(object, name, v);
        }
        break;
    }
    case DefineFunction:
    case DefineFunction2: {
        // A function statement declares its name; an expression leaves the function.
        const bool expression = !function_name || function_name->GetStr().empty();
        if (joining()) {
            if (!expression) {
                m_function_names.insert(function_name->GetStr());
                m_defines_goto = m_defines_goto || goto_name(function_name->GetStr());
            }
            enter(record, body_end, expression, m_ways && m_ways->RunsInPlace(static_cast<std::size_t>(index)));
        } else if (!expression)
            assign(variable(function_name->GetStr()), {value::kind::function});
        else
            push({value::kind::function});
        break;
    }
    case NewObject: {
        // What is made is reached through where the script puts it.
        const value name = pop();
        std::vector<value> args;
        const bool counted = arguments(args);
        hand(args, name);
        const bool empty = counted && args.empty() && name.what == value::kind::text && name.text == "Object";
        push({empty ? value::kind::package : value::kind::object});
        break;
    }
    case NewMethod: {
        const value name = pop();
        const value object = pop();
        std::vector<value> args;
        arguments(args);
        hand(args, name);
        if (!object.known())
            escape(name);
        push({value::kind::object});
        break;
    }
    case CallFunction: {
        const value name = pop();
        push(call(name));
        break;
    }
    case CallMethod: {
        const value name = pop();
        const value object = pop();
        if (!object.known())
            escape(name);
        push(call(name, object, true));
        break;
    }
    case InitObject:
    case InitArray: {
        const value count = pop();
        const bool known = count.what == value::kind::number && count.number >= 0 &&
                           count.number <= static_cast<double>(max_stack) && count.number == std::floor(count.number);
        const bool array = record.m_ActionCode == InitArray;
        const bool empty = known && count.number == 0 && !array;
        value made(empty ? value::kind::package : value::kind::object);
        if (!known) {
            escape_stack(m_now);
        } else {
            // An array's text begins with its first element, the first popped; its
            // other elements are read by names made as the script runs. Where the
            // elements go, the walk does not follow.
            for (auto n = static_cast<std::size_t>(count.number); n > 0; --n) {
                const value v = pop();
                const value name = array ? value{} : pop();
                if (!joining())
                    continue;
                escape(v);
                if (!array) {
                    set_member_named(name, v);
                    defines(name, v);
                    m_defines_goto = m_defines_goto || may_define_goto(name, v);
                } else if (n == static_cast<std::size_t>(count.number)) {
                    made.sources = v.sources;
                } else {
                    keep(m_flow.node(flow::place::made_name, {}), v);
                }
            }
        }
        push(std::move(made));
        break;
    }
    case ImplementsOp: {
        pop();
        std::vector<value> interfaces;
        arguments(interfaces);
        break;
    }
    case Extends:
    case GetURL2:
        pop();
        pop();
        break;
    case SetProperty:
        // A property's value, such as a clip's name, may be read back.
        escape(pop());
        pop();
        pop();
        break;
    case CloneSprite: {
        pop();
        const value name = pop();
        escape(name);
        pop();
        break;
    }
    case StartDrag: {
        pop();
        pop();
        const value constrained = pop();
        if (constrained.what != value::kind::number)
            escape_stack(m_now);
        else if (constrained.number != 0)
            for (int k = 0; k < 4; ++k)
                pop();
        break;
    }
    case If:
    case Jump: {
        if (record.m_ActionCode == If)
            pop();
        // An If whose condition the ways know is a jump, or runs on.
        using Branching = AS::PoolWays::Branching;
        const Branching taken = record.m_ActionCode == Jump ? Branching::Always
                                : m_ways                    ? m_ways->Branches(static_cast<std::size_t>(index))
                                                            : Branching::Either;
        if (taken != Branching::Never && (isa<CIfAction>(&record) || isa<CJumpAction>(&record))) {
            if (where.valid[0] && where.ends[0] > index) {
                branch(where.ends[0]);
            } else {
                // The walk does not go back: what a branch back carries is not followed.
                for (const value& v : m_now.stack)
                    escape(v);
            }
            other_way(index);
        }
        if (taken == Branching::Always)
            m_alive = false;
        break;
    }
    case Return: {
        const value v = pop();
        if (joining()) {
            keep(m_flow.node(flow::place::returned, {}), v);
            escape(v);
        }
        m_alive = false;
        break;
    }
    case Throw:
        escape(pop());
        m_alive = false;
        break;
    case End:
        m_alive = false;
        break;
    case Enumerate:
    case Enumerate2:
        // The names of the object's members come, as many as there are: for all the
        // walk knows, any the script gives.
        pop();
        escape_stack(m_now);
        if (joining()) {
            value names;
            from(names, flow::place::member_names, {});
            push(std::move(names));
        }
        break;
    case GetTime:
    case RandomNumber: {
        if (record.m_ActionCode == RandomNumber)
            pop();
        value n;
        n.nonempty = true;
        push(std::move(n));
        break;
    }
    case ToString:
    case ToInteger:
    case ToNumber: {
        const value v = pop();
        value text;
        text.sources = v.sources;
        text.nonempty = v.nonempty || record.m_ActionCode != ToString;
        push(std::move(text));
        break;
    }
    case AsciiToChar:
    case MBAsciiToChar:
        pop();
        push({});
        break;
    case Not:
    case StringLength:
    case MBStringLength:
    case CharToAscii:
    case MBCharToAscii:
    case Increment:
    case Decrement:
    case TypeOf:
    case TargetPath:
    case Delete2: {
        pop();
        value answer;
        answer.nonempty = true;
        push(std::move(answer));
        break;
    }
    case Add2:
    case StringAdd: {
        const value right = pop();
        const value left = pop();
        value sum;
        if (joining()) {
            sum.sources = joined(left, right);
            sum.nonempty = left.nonempty || right.nonempty;
        }
        push(std::move(sum));
        break;
    }
    case Add:
    case Subtract:
    case Multiply:
    case Divide:
    case Equals:
    case Less:
    case And:
    case Or:
    case StringEquals:
    case StringLess:
    case Modulo:
    case Less2:
    case Equals2:
    case BitAnd:
    case BitOr:
    case BitXor:
    case BitLShift:
    case BitRShift:
    case BitURShift:
    case StrictEquals:
    case Greater:
    case StringGreater:
    case InstanceOf:
    case Delete: {
        pop();
        pop();
        value answer;
        answer.nonempty = true;
        push(std::move(answer));
        break;
    }
    case CastOp: {
        // The object cast, or null.
        const value a = pop();
        const value b = pop();
        value answer;
        if (joining()) {
            answer.sources = a.sources;
            unite(answer.sources, b.sources);
        }
        push(std::move(answer));
        break;
    }
    case GetProperty:
        pop();
        pop();
        push({});
        break;
    case StringExtract:
    case MBStringExtract:
        // A piece of a string: where it begins, the walk does not follow.
        pop();
        pop();
        escape(pop());
        push({});
        break;
    case WaitForFrame:
        other_way(index);
        break;
    case NextFrame:
    case PrevFrame:
    case Play:
    case Stop:
    case ToggleQuality:
    case StopSounds:
    case EndDrag:
    case GotoFrame:
    case GetURL:
    case SetTarget:
    case GoToLabel:
        break;
    case Try:
        // The catch and finally blocks may be entered with what the stack held where the
        // try block began: what they take from it is followed there.
        if (const auto* t = dyn_cast<const CTryAction>(&record)) {
            if (t->m_CatchBlockFlag && where.valid[0] && where.ends[0] > index)
                branch(where.ends[0]);
            if (t->m_FinallyBlockFlag && where.valid[1] && where.ends[1] > index)
                branch(where.ends[1]);
        }
        break;
    default:
        // An action the player does not know is one it steps over.
        break;
    }
}

defined_names walk::finish()
{
    defined_names out;
    if (m_lost) {
        out.leaves = std::move(m_top_strings);
        sort_unique(out.leaves);
        if (std::binary_search(out.leaves.begin(), out.leaves.end(), "registerClass"))
            out.registered = out.leaves;
        return out;
    }
    // A member of what the script defines is reached through it; a package the script
    // only makes is reached through what it puts into it.
    std::unordered_set<std::string> defined;
    for (const written& w : m_written)
        if (w.what != value::kind::package)
            defined.insert(dotted(w.path, w.path.size()));
    for (const written& w : m_written) {
        bool inner = w.what == value::kind::package;
        for (std::size_t k = 1; k < w.path.size() && !inner; ++k)
            inner = defined.count(dotted(w.path, k)) > 0;
        if (inner)
            continue;
        out.leaves.push_back(w.path.back());
        const std::string whole = dotted(w.path, w.path.size());
        if (w.path.size() > 1)
            out.paths.push_back(whole);
        if (w.what == value::kind::function && out.class_name.empty())
            out.class_name = whole;
    }
    out.leaves.insert(out.leaves.end(), m_leaves.begin(), m_leaves.end());
    sort_unique(out.leaves);
    sort_unique(out.paths);
    out.registered = std::move(m_registered);
    sort_unique(out.registered);
    return out;
}

} // namespace

namespace {

// Whether the list holds an If, whose condition the values on the stack may decide.
bool holds_if(const CActionsView& actions)
{
    if (const std::uint8_t* bytes = actions.Bytes()) {
        const std::size_t size = actions.Size();
        for (std::size_t at = 0; at < size && bytes[at] != SwfAction::End;) {
            if (bytes[at] == SwfAction::If)
                return true;
            if (bytes[at] >= 0x80 && size - at < 3)
                return false;
            at += CActionsItem::RecordSize(bytes + at);
        }
        return false;
    }
    const CActionsItem* list = actions.get();
    for (int i = 0; list && i < list->GetSize(); ++i)
        if (const CAction* record = list->GetAction(i); record && record->m_ActionCode == SwfAction::If)
            return true;
    return false;
}

} // namespace

void read_strings(const CActionsView& actions, held_strings& into, int version)
{
    const std::size_t first = into.strings.size();
    // A list the walk cannot follow may also define the player's goto functions, when
    // it holds their names.
    const auto every_string = [&into, first] {
        const auto begin = into.strings.begin() + static_cast<std::ptrdiff_t>(first);
        into.starts.insert(into.starts.end(), begin, into.strings.end());
        into.defines_goto = into.defines_goto || std::any_of(begin, into.strings.end(), goto_name);
    };
    // A list kept as bytes whose branches all land on its records is read a record at
    // a time; any other is read whole, and run as the player runs it.
    std::optional<std::size_t> count;
    if (actions.Bytes() && !actions.HeldBytes())
        count = AS::StraightRecordCount(actions.Bytes(), actions.Size());
    const CActionsItem* list = count ? nullptr : actions.get();
    if (!count)
        count = list ? static_cast<std::size_t>(list->GetSize()) : 0;
    // What the ways the player takes need of the records: the pools they set, numbered
    // from 1 in the order first set, and the records that do more than run on, which
    // most records of most scripts do not; where an If may be decided by what the
    // values on the stack are, every record's step with what it does to the stack.
    std::vector<std::vector<std::string>> pools;
    std::vector<std::pair<long, AS::PoolWays::Step>> marks;
    std::vector<AS::PoolWays::Try> tries;
    std::vector<AS::PoolWays::Step> steps;
    std::vector<AS::KnownValue> literals;
    std::vector<AS::KnownValue> values;
    bool decides = false;
    bool branches = false;
    const auto mark = [&](long index, const CAction* record, const placed& where) {
        std::uint32_t number = 0;
        if (record && record->m_ActionCode == SwfAction::ConstantPool && pools.size() <= max_pools) {
            pools.emplace_back();
            pool_strings(*record, pools.back());
            const auto found = std::find(pools.begin(), pools.end() - 1, pools.back());
            if (found != pools.end() - 1)
                pools.pop_back();
            number = static_cast<std::uint32_t>(found - pools.begin()) + 1;
        }
        AS::PoolWays::Step step = way_step(index, record, where, *count, number, tries);
        branches =
            branches || (step.kind != AS::PoolWays::Step::Kind::Plain && step.kind != AS::PoolWays::Step::Kind::Pool);
        if (!decides) {
            if (step.kind != AS::PoolWays::Step::Kind::Plain)
                marks.emplace_back(index, step);
            return;
        }
        const auto at = static_cast<std::size_t>(index);
        if (at >= steps.size())
            return;
        const AS::PoolWays::Step plain = effect_of(record, literals, values);
        step.effect = plain.effect;
        if (step.effect.operation == AS::StackEffect::Operation::Push)
            step.number = plain.number;
        steps[at] = step;
    };
    decides = holds_if(actions);
    if (decides)
        steps.resize(*count);
    std::size_t records = 0;
    for_each_action(actions, [&](long index, const CAction& record) {
        mark(index, &record, own_places(record));
        pool_strings(record, into.strings);
        pushed_strings(record, into.strings, true);
        records = std::max(records, static_cast<std::size_t>(index) + 1);
    });
    if (into.strings.size() == first)
        return;
    // The ways are placed by the records counted first; a list that read otherwise has
    // no ways the walk can place.
    if (records > *count) {
        every_string();
        return;
    }
    std::unique_ptr<AS::Readings> readings;
    if (list) {
        readings = std::make_unique<AS::Readings>(version);
        switch (readings->Read(*list, actions.HeldBytes(), actions.HeldSize())) {
        case AS::Readings::Outcome::Straight:
            readings.reset();
            break;
        case AS::Readings::Outcome::Unreadable:
            every_string();
            return;
        case AS::Readings::Outcome::Read:
            // Past their budget, the readings place no more ways.
            if (readings->ExhaustedAt()) {
                every_string();
                return;
            }
            count = readings->Order().size();
            pools.clear();
            marks.clear();
            tries.clear();
            literals.clear();
            decides = std::any_of(readings->Order().begin(), readings->Order().end(), [&](std::size_t id) {
                const CAction* record = readings->Steps()[id].record;
                return record && record->m_ActionCode == SwfAction::If;
            });
            steps.assign(decides ? *count : 0, {});
            for (std::size_t k = 0; k < readings->Order().size(); ++k) {
                const AS::Readings::Step& step = readings->Steps()[readings->Order()[k]];
                mark(static_cast<long>(k), step.record, {step.ends, step.placed});
            }
            break;
        }
    }
    if (pools.size() > max_pools) {
        every_string();
        return;
    }
    walk starts(walk::purpose::joins);
    std::unique_ptr<AS::PoolWays> ways;
    // A script that runs straight through, setting one pool, reads it where it is set.
    if (readings || pools.size() > 1 || branches) {
        if (!decides) {
            steps.resize(*count);
            for (const auto& [index, step] : marks)
                steps[static_cast<std::size_t>(index)] = step;
        }
        ways = std::make_unique<AS::PoolWays>(std::move(steps), std::move(tries), std::move(literals), version,
                                              AS::PoolWays::Leaving::KeepsBoth);
        ways->Run();
        starts.follow(*ways, std::move(pools));
    }
    if (readings) {
        for (std::size_t k = 0; k < readings->Order().size(); ++k) {
            const AS::Readings::Step& step = readings->Steps()[readings->Order()[k]];
            starts.step(static_cast<long>(k), step.record, {step.ends, step.placed});
        }
    } else {
        for_each_action(
            actions, [&starts](long index, const CAction& record) { starts.step(index, &record, own_places(record)); });
    }
    starts.settle();
    if (starts.lost()) {
        every_string();
    } else {
        starts.starts(into.starts, into.frame_starts);
        into.defines_goto = into.defines_goto || starts.defines_goto();
    }
}

defined_names read_defined_names(const CActionsView& actions)
{
    walk names(walk::purpose::definitions);
    for_each_action(actions,
                    [&names](long index, const CAction& record) { names.step(index, &record, own_places(record)); });
    return names.finish();
}

} // namespace vexa::tree::as
