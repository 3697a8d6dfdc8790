#include "vexa/tree/as/names.h"

#include "LowCore/actions/ActionTable.h"
#include "LowCore/actions/ActionTags.h"
#include "LowCore/actions/OperandActions.h"
#include "LowCore/actions/PushValues.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/movie/StringItems.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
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

void pushed_strings(const CAction& record, std::vector<std::string>& into)
{
    const auto* push = dyn_cast<const CPushAction>(&record);
    for (int k = 0; push && push->m_Data && k < push->m_Data->GetSize(); ++k)
        if (const CSWFItem* item = push->m_Data->GetItem(k); item && item->GetClassID() == ID_CPOString)
            into.push_back(static_cast<const CPOString*>(item)->GetStr());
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

    bool made() const { return what == kind::function || what == kind::object || what == kind::package; }
    bool operator==(const value&) const = default;
};

struct state {
    std::vector<value> stack; // the top last
    std::map<std::uint8_t, value> registers;
};

std::size_t bytes_of(const value& v)
{
    std::size_t n = sizeof v + v.text.size();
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

// What two ways into one action agree on: the values at the same distance from the
// top that are equal, and the registers that hold the same.
void merge(state& into, const state& other)
{
    const std::size_t n = std::min(into.stack.size(), other.stack.size());
    std::vector<value> merged(n);
    for (std::size_t k = 0; k < n; ++k)
        if (const value& a = into.stack[into.stack.size() - n + k]; a == other.stack[other.stack.size() - n + k])
            merged[k] = a;
    into.stack = std::move(merged);
    std::erase_if(into.registers, [&other](const auto& kept) {
        const auto found = other.registers.find(kept.first);
        return found == other.registers.end() || !(found->second == kept.second);
    });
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

// The walk of an init-clip script outside its function bodies: it follows the stack
// and the registers action by action, and along forward branches, so as to see which
// paths the script sets and to what.
class definitions {
public:
    void step(long index, const CAction& record);
    defined_names finish();

private:
    struct written {
        std::vector<std::string> path; // without a leading "_global"
        value::kind what;
    };

    value pop();
    void push(value v);
    void arrive(long index);
    void branch(long target);
    // The arguments of a call, under their count; false when the count is not known,
    // and then nothing below is.
    bool arguments(std::vector<value>& out);
    // A call of a function, or of a method of `object`.
    void call(const value& object = {});
    void assign(std::vector<std::string> path, const value& v);
    void set_member(const value& object, const value& name, const value& v);
    value member(const value& object, const value& name) const;
    value pushed(const CSWFItem& item) const;

    state m_now;
    bool m_alive = true;
    std::map<long, state> m_pending;
    long m_body_end = -1;
    std::vector<std::string> m_pool;
    std::vector<written> m_written;
    std::vector<std::string> m_leaves;
    std::vector<std::string> m_top_strings;
    std::size_t m_copied = 0;
    bool m_lost = false;
};

value definitions::pop()
{
    if (m_now.stack.empty())
        return {};
    value top = std::move(m_now.stack.back());
    m_now.stack.pop_back();
    return top;
}

void definitions::push(value v)
{
    if (m_now.stack.size() == max_stack)
        m_now.stack.erase(m_now.stack.begin());
    m_now.stack.push_back(std::move(v));
}

void definitions::branch(long target)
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

void definitions::arrive(long index)
{
    // Targets passed over lie in function bodies or nowhere.
    while (!m_pending.empty() && m_pending.begin()->first < index)
        m_pending.erase(m_pending.begin());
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

bool definitions::arguments(std::vector<value>& out)
{
    const value count = pop();
    if (count.what != value::kind::number || !(count.number >= 0) || count.number > static_cast<double>(max_stack) ||
        count.number != std::floor(count.number)) {
        m_now.stack.clear();
        return false;
    }
    for (auto n = static_cast<std::size_t>(count.number); n > 0; --n)
        out.push_back(pop());
    return true;
}

// A string handed to a call may be a name the call defines: the symbol a class is
// registered for, a property added; one handed to a method of what the script makes
// itself (a prototype's addProperty) is reached through that.
void definitions::call(const value& object)
{
    std::vector<value> args;
    arguments(args);
    for (const value& v : args)
        if (v.what == value::kind::text && !object.made())
            m_leaves.push_back(v.text);
}

void definitions::assign(std::vector<std::string> path, const value& v)
{
    if (!path.empty() && path.front() == "_global")
        path.erase(path.begin());
    if (!path.empty())
        m_written.push_back({std::move(path), v.what});
}

void definitions::set_member(const value& object, const value& name, const value& v)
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

value definitions::member(const value& object, const value& name) const
{
    if (object.made())
        return {value::kind::object};
    if (object.what != value::kind::path || name.what != value::kind::text || object.members.size() >= max_path)
        return {};
    value out = object;
    out.members.push_back(name.text);
    return out;
}

value definitions::pushed(const CSWFItem& item) const
{
    const auto number = [](double n) {
        value out(value::kind::number);
        out.number = n;
        return out;
    };
    value v;
    switch (item.GetClassID()) {
    case ID_CPOString:
        v.what = value::kind::text;
        v.text = static_cast<const CPOString&>(item).GetStr();
        break;
    case ID_CPODictionaryU8:
    case ID_CPODictionaryU16: {
        const std::size_t index = item.GetClassID() == ID_CPODictionaryU8
                                      ? static_cast<const CPODictionaryU8&>(item).m_Index
                                      : static_cast<const CPODictionaryU16&>(item).m_Index;
        if (index < m_pool.size()) {
            v.what = value::kind::text;
            v.text = m_pool[index];
        }
        break;
    }
    case ID_CPOStoreRegister:
        if (const auto found = m_now.registers.find(static_cast<const CPOStoreRegister&>(item).m_Register);
            found != m_now.registers.end())
            v = found->second;
        break;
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
        v = number(static_cast<const CPOBoolean&>(item).m_Value != 0);
        break;
    default:
        break;
    }
    return v;
}

void definitions::step(long index, const CAction& record)
{
    if (index < m_body_end)
        return;
    pool_strings(record, m_top_strings);
    pushed_strings(record, m_top_strings);
    const C0TrmStringItem* function_name = nullptr;
    if (const auto* f = dyn_cast<const CDefineFunctionAction>(&record)) {
        function_name = f->m_Name.get();
        m_body_end = f->m_BodyEndValid ? f->m_BodyEndIndex : LONG_MAX;
    } else if (const auto* f2 = dyn_cast<const CDefineFunction2Action>(&record)) {
        function_name = f2->m_Name.get();
        m_body_end = f2->m_BodyEndValid ? f2->m_BodyEndIndex : LONG_MAX;
    }
    if (m_lost)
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
    case Pop:
    case Trace:
    case RemoveSprite:
    case SetTarget2:
    case GotoFrame2:
    case Call:
    case With:
    case WaitForFrame2:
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
        if (const auto* store = dyn_cast<const CStoreRegister2Action>(&record))
            m_now.registers[store->m_Register] = m_now.stack.empty() ? value{} : m_now.stack.back();
        break;
    case GetVariable: {
        const value name = pop();
        value v;
        if (name.what == value::kind::text) {
            v.members = variable(name.text);
            if (!v.members.empty())
                v.what = value::kind::path;
        }
        push(std::move(v));
        break;
    }
    case SetVariable:
    case DefineLocal: {
        const value v = pop();
        const value name = pop();
        if (name.what == value::kind::text)
            assign(variable(name.text), v);
        else
            m_lost = true;
        break;
    }
    case DefineLocal2: {
        const value name = pop();
        if (name.what == value::kind::text)
            assign(variable(name.text), {});
        break;
    }
    case GetMember: {
        const value name = pop();
        const value object = pop();
        push(member(object, name));
        break;
    }
    case SetMember: {
        const value v = pop();
        const value name = pop();
        const value object = pop();
        set_member(object, name, v);
        break;
    }
    case DefineFunction:
    case DefineFunction2:
        // A function statement declares its name; an expression leaves the function.
        if (function_name && !function_name->GetStr().empty())
            assign(variable(function_name->GetStr()), {value::kind::function});
        else
            push({value::kind::function});
        break;
    case NewObject: {
        // What is made is reached through where the script puts it.
        const value name = pop();
        std::vector<value> args;
        const bool counted = arguments(args);
        const bool empty = counted && args.empty() && name.what == value::kind::text && name.text == "Object";
        push({empty ? value::kind::package : value::kind::object});
        break;
    }
    case NewMethod: {
        pop();
        pop();
        std::vector<value> args;
        arguments(args);
        push({value::kind::object});
        break;
    }
    case CallFunction:
        pop();
        call();
        push({});
        break;
    case CallMethod: {
        pop();
        const value object = pop();
        call(object);
        push({});
        break;
    }
    case InitObject:
    case InitArray: {
        const value count = pop();
        const bool known = count.what == value::kind::number && count.number >= 0 &&
                           count.number <= static_cast<double>(max_stack) && count.number == std::floor(count.number);
        if (!known) {
            m_now.stack.clear();
        } else {
            const auto n = static_cast<std::size_t>(count.number) * (record.m_ActionCode == InitObject ? 2 : 1);
            for (std::size_t k = 0; k < n; ++k)
                pop();
        }
        const bool empty = known && count.number == 0 && record.m_ActionCode == InitObject;
        push({empty ? value::kind::package : value::kind::object});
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
    case SetProperty:
        pop();
        pop();
        if (record.m_ActionCode == SetProperty)
            pop();
        break;
    case CloneSprite:
        pop();
        pop();
        pop();
        break;
    case StartDrag: {
        pop();
        pop();
        const value constrained = pop();
        if (constrained.what != value::kind::number)
            m_now.stack.clear();
        else if (constrained.number != 0)
            for (int k = 0; k < 4; ++k)
                pop();
        break;
    }
    case If:
    case Jump:
        if (record.m_ActionCode == If)
            pop();
        if (isa<CIfAction>(&record) || isa<CJumpAction>(&record))
            if (const auto& b = static_cast<const CBranchAction&>(record); b.m_TargetValid && b.m_TargetIndex > index)
                branch(b.m_TargetIndex);
        if (record.m_ActionCode == Jump)
            m_alive = false;
        break;
    case Return:
    case Throw:
        pop();
        m_alive = false;
        break;
    case End:
        m_alive = false;
        break;
    case Enumerate:
    case Enumerate2:
        // The names of the object's members come, as many as there are.
        m_now.stack.clear();
        break;
    case GetTime:
        push({});
        break;
    case Not:
    case ToInteger:
    case ToNumber:
    case ToString:
    case StringLength:
    case MBStringLength:
    case CharToAscii:
    case AsciiToChar:
    case MBCharToAscii:
    case MBAsciiToChar:
    case Increment:
    case Decrement:
    case TypeOf:
    case TargetPath:
    case RandomNumber:
    case Delete2:
        pop();
        push({});
        break;
    case Add:
    case Subtract:
    case Multiply:
    case Divide:
    case Equals:
    case Less:
    case And:
    case Or:
    case StringEquals:
    case StringAdd:
    case StringLess:
    case Modulo:
    case Add2:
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
    case CastOp:
    case GetProperty:
    case Delete:
        pop();
        pop();
        push({});
        break;
    case StringExtract:
    case MBStringExtract:
        pop();
        pop();
        pop();
        push({});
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
    case WaitForFrame:
    case SetTarget:
    case GoToLabel:
    case Try:
        break;
    default:
        // An action the walk does not know may take and leave anything.
        m_now.stack.clear();
        break;
    }
}

defined_names definitions::finish()
{
    defined_names out;
    if (m_lost) {
        out.leaves = std::move(m_top_strings);
        sort_unique(out.leaves);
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
    return out;
}

} // namespace

void read_strings(const CActionsView& actions, held_strings& into)
{
    const std::size_t first = into.strings.size();
    for_each_action(actions, [&into](long, const CAction& record) {
        pool_strings(record, into.strings);
        pushed_strings(record, into.strings);
        using namespace SwfAction;
        if (record.m_ActionCode == Add || record.m_ActionCode == Add2 || record.m_ActionCode == StringAdd)
            into.joins = true;
    });
    for (std::size_t k = first; k < into.strings.size() && !into.joins; ++k)
        into.joins = into.strings[k] == "concat" || into.strings[k] == "join";
}

defined_names read_defined_names(const CActionsView& actions)
{
    definitions walk;
    for_each_action(actions, [&walk](long index, const CAction& record) { walk.step(index, record); });
    return walk.finish();
}

} // namespace vexa::tree::as
