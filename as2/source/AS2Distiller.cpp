/*
 * Finds which function an ActionScript 2 init-clip script assigns to a path below _global, and
 * which parent it gives that function, then stores a Class or an Interface for it under the tag's
 * id. Recogniser::Run walks the top-level actions once and keeps a stack of Value records that
 * holds only what it can trace: strings, numbers, paths below _global, function values and new
 * instances. Its SetMember and Extends handlers fill m_Constructor, m_IsClass and m_Parent, which
 * Distill reads after Run returns. Any action the walk does not follow empties the stack, so later
 * checks see unknown values rather than wrong ones.
 */
#include "AS2Distiller.h"

#include "AS2Classes.h"
#include "actions/ActionTags.h"
#include "actions/Actions.h"
#include "actions/OperandActions.h"
#include "actions/PushValues.h"
#include "base/Str.h"
#include "movie/StringItems.h"

#include <optional>

namespace AS2 {

namespace {

// What the recogniser knows of a value on the stack.
struct Value {
    // Any value the recogniser cannot trace is kOther. A default Value and a Pop from an empty
    // stack both give this kind, so a later match against a path or a string simply fails.
    enum Kind { kOther, kString, kNumber, kPath, kFunction, kInstance } kind = kOther;
    std::string text;                 // kString
    double number = 0;                // kNumber
    std::vector<std::string> path;    // kPath: below _global; kInstance: the class made
    bool stored = false;              // kFunction: kept in a register (a class constructor)
};

// Joins with dots and no leading dot: {"com", "foo", "Bar"} gives "com.foo.Bar". An empty list
// gives "", which WriteMeAndParent takes as no parent.
std::string Join(const std::vector<std::string>& parts)
{
    std::string joined;
    for (const std::string& part : parts)
        joined += (joined.empty() ? "" : ".") + part;
    return joined;
}

// Follows the script's top level far enough to see which function it assigns to a
// path below _global (the constructor of the class or interface) and which parent it
// extends, by the extends action or by a new parent instance as its prototype. The
// members are not read.
class Recogniser {
public:
    explicit Recogniser(int swfVersion) : m_SwfVersion(swfVersion) {}

    void Run(const CActionsItem& actions)
    {
        // Actions are taken in order. Function can move i to the end of a function body, so the
        // actions inside a body never reach this top-level stack.
        for (long i = 0; i < actions.GetSize(); ++i) {
            const CAction* action = actions.GetAction(static_cast<int>(i));
            switch (action->m_ActionCode) {
            case 0x88: ReadPool(action); break;
            case 0x96: Push(action); break;
            case 0x1C: GetVariable(); break;
            case 0x4E: GetMember(); break;
            case 0x4F: SetMember(); break;
            case 0x69: Extends(); break;
            case 0x87:
                // The function value stays on the stack and is only marked. The SetMember that
                // follows still assigns it and records through `stored` that the constructor was
                // kept in a register.
                if (!m_Stack.empty() && m_Stack.back().kind == Value::kFunction)
                    m_Stack.back().stored = true;
                break;
            // One value is replaced by an unknown one, so the stack keeps its depth.
            case 0x12: Pop(); m_Stack.emplace_back(); break;
            // Each of these takes one value and leaves nothing.
            case 0x17: case 0x9D: Pop(); break;
            case 0x40: NewObject(); break;
            case 0x53: NewMethod(); break;
            case 0x8E: case 0x9B:
                i = Function(action, i);
                break;
            default:
                // What this recogniser does not follow leaves the stack unknown.
                m_Stack.clear();
                break;
            }
        }
    }

    // Set once, by the first function value assigned to a member of a path below _global. It holds
    // that path with the member name appended; Distill stores nothing while it is empty.
    std::optional<std::vector<std::string>> m_Constructor;
    // Copied from that function's `stored` flag: true makes Distill store a Class, false an
    // Interface.
    bool m_IsClass = false;
    // The components of the parent's path, empty when no parent was seen; a later match replaces
    // an earlier one.
    std::vector<std::string> m_Parent;

private:
    Value Pop()
    {
        // Popping an empty stack gives an unknown value instead of failing, so the handlers need
        // no depth checks.
        if (m_Stack.empty())
            return {};
        Value v = std::move(m_Stack.back());
        m_Stack.pop_back();
        return v;
    }

    void ReadPool(const CAction* action)
    {
        // Each pool action replaces the previous pool, and pushed pool indices refer to the latest
        // one.
        m_Pool.clear();
        const auto* pool = dynamic_cast<const CConstantPoolAction*>(action);
        const C0TrmStringsItem* strings = pool ? pool->m_ConstantPool.get() : nullptr;
        for (int k = 0; strings && k < strings->GetSize(); ++k)
            if (const auto* s = dynamic_cast<const CStringMainItem*>(strings->GetItem(k)))
                m_Pool.push_back(Str::DecodeMovieText(s->GetStr(), m_SwfVersion));
    }

    void PushPooled(std::size_t index)
    {
        Value v;
        // An index beyond the pool pushes an unknown value.
        if (index < m_Pool.size()) {
            v.kind = Value::kString;
            v.text = m_Pool[index];
        }
        m_Stack.push_back(v);
    }

    void Push(const CAction* action)
    {
        const auto* push = dynamic_cast<const CPushAction*>(action);
        const CPushArrayItems* values = push ? push->m_Data.get() : nullptr;
        // Each item of one Push record becomes its own stack value, in order. So push "com", d:0,
        // "Object" pushes three values, the same as three separate records would. Items of kinds
        // not listed here push an unknown value.
        for (int k = 0; values && k < values->GetSize(); ++k) {
            const CSWFItem* item = values->GetItem(k);
            Value v;
            if (const auto* s = dynamic_cast<const CPOString*>(item)) {
                v.kind = Value::kString;
                v.text = Str::DecodeMovieText(s->GetStr(), m_SwfVersion);
            } else if (const auto* p8 = dynamic_cast<const CPODictionaryU8*>(item)) {
                PushPooled(p8->m_Index);
                continue;
            } else if (const auto* p16 = dynamic_cast<const CPODictionaryU16*>(item)) {
                PushPooled(p16->m_Index);
                continue;
            } else if (const auto* u = dynamic_cast<const CPOU32*>(item)) {
                v.kind = Value::kNumber;
                // Integer and double items both become numbers, so an argument count may be pushed
                // either way.
                v.number = u->m_Value;
            } else if (const auto* d = dynamic_cast<const CPODouble*>(item)) {
                v.kind = Value::kNumber;
                v.number = d->m_Value;
            }
            m_Stack.push_back(v);
        }
    }

    void GetVariable()
    {
        const Value name = Pop();
        Value v;
        // Only the variable _global starts a path. Any other name read as a variable, as in a bare
        // test of a.b.C, gives an unknown value.
        if (name.kind == Value::kString && name.text == "_global")
            v.kind = Value::kPath;
        m_Stack.push_back(v);
    }

    void GetMember()
    {
        const Value name = Pop();
        Value object = Pop();
        // Each member read lengthens the path: _global, then "com", then "foo" gives {"com",
        // "foo"}. Any other pair of values becomes unknown.
        if (object.kind == Value::kPath && name.kind == Value::kString)
            object.path.push_back(name.text);
        else
            object = Value();
        m_Stack.push_back(object);
    }

    void SetMember()
    {
        const Value value = Pop();
        const Value name = Pop();
        const Value object = Pop();
        // Assignments to an unknown object or under a computed name change nothing here.
        if (object.kind != Value::kPath || name.kind != Value::kString)
            return;
        // A new instance set as the constructor's prototype through its path names the parent.
        // With constructor {"Kid"}, _global.Kid.prototype = new Base() gives m_Parent {"Base"}.
        if (m_Constructor && value.kind == Value::kInstance && name.text == "prototype" && object.path == *m_Constructor)
            m_Parent = value.path;
        // Only the first function value assigned becomes the constructor; later ones and
        // non-function values stop here.
        if (m_Constructor || value.kind != Value::kFunction)
            return;
        // The path plus the member name: a function set as "Bar" on _global.com.foo gives {"com",
        // "foo", "Bar"}.
        m_Constructor = object.path;
        m_Constructor->push_back(name.text);
        m_IsClass = value.stored;
    }

    void Extends()
    {
        const Value parent = Pop();
        const Value child = Pop();
        // The parent is popped first, so it was pushed last. Both the parent and the child must be
        // paths below _global, and the child must equal the constructor's path.
        if (m_Constructor && child.kind == Value::kPath && child.path == *m_Constructor && parent.kind == Value::kPath)
            m_Parent = parent.path;
    }

    // The arguments of a constructor call; false (and an unknown stack) when their
    // count is not known.
    bool PopArguments()
    {
        const Value count = Pop();
        // The count must be a number from zero up to the stack depth. For example, a count of 2
        // over a stack of 3 values leaves 1.
        if (count.kind != Value::kNumber || count.number < 0 || count.number > static_cast<double>(m_Stack.size())) {
            m_Stack.clear();
            return false;
        }
        m_Stack.resize(m_Stack.size() - static_cast<std::size_t>(count.number));
        return true;
    }

    // new Name(...): an instance of the global Name.
    void NewObject()
    {
        const Value name = Pop();
        if (!PopArguments())
            return;
        Value made;
        // new Base() gives an instance whose path is {"Base"}, with the name taken as it stands.
        if (name.kind == Value::kString) {
            made.kind = Value::kInstance;
            made.path = {name.text};
        }
        m_Stack.push_back(made);
    }

    // new object.name(...): an instance of the class at that path.
    void NewMethod()
    {
        const Value name = Pop();
        const Value object = Pop();
        if (!PopArguments())
            return;
        Value made;
        // new _global.com.Base() gives an instance whose path is {"com", "Base"}.
        if (name.kind == Value::kString && object.kind == Value::kPath) {
            made.kind = Value::kInstance;
            made.path = object.path;
            made.path.push_back(name.text);
        }
        m_Stack.push_back(made);
    }

    // A function expression leaves its value; a named function leaves nothing. Its body
    // is passed over: the index of the body's last action.
    long Function(const CAction* action, long index)
    {
        std::string name;
        // Without a known body end, end is index + 1 and the return below gives index back, so the
        // walk goes on with the next action.
        std::int32_t end = static_cast<std::int32_t>(index + 1);
        if (const auto* f = dynamic_cast<const CDefineFunctionAction*>(action)) {
            name = f->m_Name ? f->m_Name->GetStr() : "";
            end = f->m_BodyEndValid ? f->m_BodyEndIndex : end;
        } else if (const auto* f2 = dynamic_cast<const CDefineFunction2Action*>(action)) {
            name = f2->m_Name ? f2->m_Name->GetStr() : "";
            end = f2->m_BodyEndValid ? f2->m_BodyEndIndex : end;
        }
        // An unnamed function is an expression and leaves a value on the stack, not yet marked as
        // stored.
        if (name.empty()) {
            Value v;
            v.kind = Value::kFunction;
            m_Stack.push_back(v);
        }
        // For a function at 10 with a body end of 14, 13 is returned and the loop's increment
        // resumes at 14. max keeps the index from going back.
        return std::max<long>(index, end - 1);
    }

    int m_SwfVersion;
    std::vector<std::string> m_Pool;
    std::vector<Value> m_Stack;
};

} // namespace

bool Distiller::Distill(OopInfo& info, const CDoInitActionsTag* tag, int id) const
{
    // A missing tag or action list stores nothing.
    if (!tag || !tag->m_Actions)
        return false;
    Recogniser recogniser(m_SwfVersion);
    recogniser.Run(*tag->m_Actions);
    // Without a function assigned below _global, the script defines neither a class nor an
    // interface.
    if (!recogniser.m_Constructor)
        return false;
    const std::string name = Join(*recogniser.m_Constructor);
    const std::string parent = Join(recogniser.m_Parent);
    // A constructor kept in a register makes a Class; otherwise the definition is an Interface.
    if (recogniser.m_IsClass)
        info.Add(static_cast<unsigned long>(id), std::make_unique<Class>(name, parent));
    else
        info.Add(static_cast<unsigned long>(id), std::make_unique<Interface>(name, parent));
    return true;
}

} // namespace AS2
