/*
 * Recognises the compiled guard that defines an ActionScript 2 class: a chain of "if the name is
 * not yet defined" blocks. Each package gets one block that sets _global.path.name to a new
 * Object, then a last block defines the class itself, or an empty one stands for an interface.
 * ReadClass builds a Reader over the script, and Read loads any constant pool and walks the blocks
 * by advancing m_Position through the unlabeled nodes with the Skip and Read helpers. On success
 * the class block's nodes go to body and the package names to path; on failure Refuse records a
 * reason, but only once m_Registers is set.
 */
#include "as2/classes/AS2Reader.h"

#include "as2/classes/AS2Definition.h"

#include "as/expressions/ASCalls.h"
#include "as/expressions/ASComparisons.h"
#include "as/expressions/ASConstant.h"
#include "as/engine/ASContext.h"
#include "as/statements/ASFunction.h"
#include "as/statements/ASJump.h"
#include "as/names/ASMembers.h"
#include "as/engine/ASSourceList.h"
#include "as/expressions/ASStackActions.h"
#include "as/names/ASVariables.h"

namespace AS2 {

const char* const Reader::STR_GLOBAL = "_global";
const char* const Reader::STR_OBJECT = "Object";

namespace {

bool IsA(const AS::Action* node, AS::ActionCode code)
{
    return node != nullptr && node->Is(code);
}

const AS::ActionPush* AsPush(const AS::Action* node)
{
    return IsA(node, AS::ActionPush::instanceOfRegistrator) ? static_cast<const AS::ActionPush*>(node) : nullptr;
}

} // namespace

// Empty input gives false with an empty reason. On failure path receives m_Name, the dotted name
// reached so far, instead of the package list, so the caller can name the class that was given up
// on.
bool Reader::ReadClass(AS::Context& context, AS::SourceList& in, AS::SourceList& body, std::vector<std::string>& path,
                       std::string& why)
{
    why.clear();
    if (in.Size() == 0)
        return false;
    Reader reader(context, in);
    if (reader.Read(body, path))
        return true;
    why = reader.Why();
    path = reader.m_Name;
    return false;
}

// Until m_Registers is set, a refusal leaves the reason empty: scripts that never showed a package
// block or a class body starting with a function fail without one.
bool Reader::Refuse(const std::string& why)
{
    if (m_Registers)
        m_Why = why;
    return false;
}

Reader::Reader(AS::Context& context, AS::SourceList& in) : m_Context(context), m_In(in), m_Size(in.Size()) {}

// Strings held in the push are decoded through the context; other kinds are resolved against the
// current constant pool, so ReadConstantPool must run first.
bool Reader::GetString(const AS::ConstantValue& value, std::string& out) const
{
    if (value.m_Kind == AS::KIND_STRING) {
        out = m_Context.DecodeText(value.m_String);
        return true;
    }
    return value.GetString(m_Context.m_ConstantPool, out);
}

// Only a push of exactly one value that yields a string counts; a push of two names does not.
bool Reader::GetString1(const AS::Action* node, std::string& out) const
{
    const AS::ActionPush* push = AsPush(node);
    return push != nullptr && push->ValueCount() == 1 && GetString(push->ValueAt(0), out);
}

// A leading constant pool is loaded into the context and skipped, so the walk starts at node 1.
void Reader::ReadConstantPool()
{
    const AS::Action* first = m_In.GetUnlabeled(0);
    if (IsA(first, AS::ActionConstantPool::instanceOfRegistrator)) {
        m_Context.SetConstantPool(static_cast<const AS::ActionConstantPool*>(first)->m_Strings);
        m_Position = 1;
    }
}

bool Reader::IsGlobalEvaluating()
{
    std::string name;
    // Needs at least one node beyond the pair, since a name must still follow _global.
    if (m_Position + 2 >= m_Size || !GetString1(m_In.GetUnlabeled(m_Position), name) || name != STR_GLOBAL ||
        !IsA(m_In.GetUnlabeled(m_Position + 1), AS::ActionGetVariable::instanceOfRegistrator))
        return false;
    m_Position += 2;
    return true;
}

// Each component must appear as its pushed name followed by GetMember; on a mismatch the position
// stays where the last matching pair left it.
bool Reader::SkipPath(const std::vector<std::string>& path)
{
    for (const std::string& component : path) {
        std::string name;
        if (m_Position + 1 >= m_Size || !GetString1(m_In.GetUnlabeled(m_Position), name) || name != component ||
            !IsA(m_In.GetUnlabeled(m_Position + 1), AS::ActionGetMember::instanceOfRegistrator))
            return false;
        m_Position += 2;
    }
    return true;
}

// Takes any name, checked against nothing, as long as a GetMember follows.
bool Reader::ReadLastPathComponent(std::string& name)
{
    if (m_Position + 1 >= m_Size || !GetString1(m_In.GetUnlabeled(m_Position), name) ||
        !IsA(m_In.GetUnlabeled(m_Position + 1), AS::ActionGetMember::instanceOfRegistrator))
        return false;
    m_Position += 2;
    return true;
}

// The name a block tests: under _global and the known path, or, as other compilers
// write it, the path's first component (or the name itself) read as a variable and the
// rest as its members.
bool Reader::ReadGuardedName(const std::vector<std::string>& path, std::string& name)
{
    // Example for path com, foo and class Bar: either _global GetVariable com GetMember foo
    // GetMember Bar GetMember, or com GetVariable foo GetMember Bar GetMember. With an empty path
    // the second form is just Bar GetVariable.
    if (IsGlobalEvaluating())
        return SkipPath(path) && ReadLastPathComponent(name);
    std::string first;
    if (m_Position + 1 >= m_Size || !GetString1(m_In.GetUnlabeled(m_Position), first) || first == STR_GLOBAL ||
        !IsA(m_In.GetUnlabeled(m_Position + 1), AS::ActionGetVariable::instanceOfRegistrator))
        return false;
    if (path.empty()) {
        m_Position += 2;
        name = first;
        return true;
    }
    if (first != path.front())
        return false;
    m_Position += 2;
    return SkipPath({path.begin() + 1, path.end()}) && ReadLastPathComponent(name);
}

// Pairs of Not: the compiled test turns the name's value into a truth value.
bool Reader::SkipNotNot()
{
    while (m_Position < m_Size && IsA(m_In.GetUnlabeled(m_Position), AS::ActionLogicalNot::instanceOfRegistrator)) {
        // A lone Not would invert the test, so it fails instead of being skipped.
        if (m_Position + 2 >= m_Size ||
            !IsA(m_In.GetUnlabeled(m_Position + 1), AS::ActionLogicalNot::instanceOfRegistrator))
            return false;
        m_Position += 2;
    }
    // Fails when nothing follows, since the If must still come.
    return m_Position < m_Size;
}

bool Reader::SkipIf(std::size_t& target)
{
    const AS::Action* node = m_In.GetUnlabeled(m_Position);
    // Only a forward If is accepted; the offset is added as a node count, so offset 3 at position
    // 10 gives target 13.
    if (!IsA(node, AS::ActionIf::instanceOfRegistrator) || static_cast<const AS::Jump*>(node)->m_Offset <= 0)
        return false;
    target = m_Position + static_cast<std::size_t>(static_cast<const AS::Jump*>(node)->m_Offset);
    ++m_Position;
    return true;
}

// The slot must be a label reached by exactly one jump; a label that several jumps share is
// refused.
bool Reader::IsLabeledOnce(std::size_t target) const
{
    if (target >= m_Size)
        return false;
    const AS::Action* slot = m_In.At(target);
    return IsA(slot, AS::Label::instanceOfRegistrator) && static_cast<const AS::Label*>(slot)->m_Offsets.size() == 1;
}

// At gives the raw slot, which may be a label, while GetUnlabeled gives the action under it, so
// both the label and the Pop it marks are checked.
bool Reader::IsCorrectLabeledPop(std::size_t target) const
{
    return IsLabeledOnce(target) && IsA(m_In.GetUnlabeled(target), AS::ActionPop::instanceOfRegistrator);
}

// Gathers values from consecutive pushes from m_Position until count are collected; a label after
// the first push, or a non-push, stops it. Returns the index after the last push read, may gather
// more than count when one push carries several, and leaves the position unchanged.
std::size_t Reader::PushedValues(std::size_t count, std::vector<AS::ConstantValue>& values) const
{
    std::size_t at = m_Position;
    while (values.size() < count && at < m_Size) {
        if (at > m_Position && IsA(m_In.At(at), AS::Label::instanceOfRegistrator))
            break;
        const AS::ActionPush* push = AsPush(m_In.GetUnlabeled(at));
        if (push == nullptr)
            break;
        for (std::size_t k = 0; k < push->ValueCount(); ++k)
            values.push_back(push->ValueAt(k));
        ++at;
    }
    return at;
}

// Looks past the pushes and name lookups of an assignment target to see whether a function
// definition is its value.
bool Reader::BeginsWithFunction() const
{
    std::size_t i = m_Position;
    while (i < m_Size && (IsA(m_In.GetUnlabeled(i), AS::ActionPush::instanceOfRegistrator) ||
                          IsA(m_In.GetUnlabeled(i), AS::ActionGetVariable::instanceOfRegistrator) ||
                          IsA(m_In.GetUnlabeled(i), AS::ActionGetMember::instanceOfRegistrator)))
        ++i;
    return i < m_Size && IsA(m_In.GetUnlabeled(i), AS::DefineFunction::instanceOfRegistrator);
}

Reader::BlockKind Reader::CheckIsNamespaceDecl(const std::string& name, const std::vector<std::string>& path)
{
    std::string first;
    // A body starting with one pushed name other than _global is taken as a class without further
    // checks.
    if (GetString1(m_In.GetUnlabeled(m_Position), first) && first != STR_GLOBAL)
        return BlockKind::kClass;
    // Otherwise the body must read _global and the package path; these calls advance m_Position,
    // which Read rewinds for a class.
    if (!IsGlobalEvaluating() || !SkipPath(path) || m_Position >= m_Size)
        return BlockKind::kNone;
    const AS::ActionPush* push = AsPush(m_In.GetUnlabeled(m_Position));
    if (push == nullptr || push->ValueCount() == 0)
        return BlockKind::kNone;
    std::string pushed;
    if (!GetString(push->ValueAt(0), pushed) || pushed != name)
        return BlockKind::kNone;
    // _global.path.name = new Object(): the name, 0 arguments (a number of any push
    // type: the call is the same), the constructor's name, in one Push record or, as
    // some tool chains write them, in several.
    std::vector<AS::ConstantValue> values;
    const std::size_t after = PushedValues(3, values);
    const auto isZero = [](const AS::ConstantValue& value) {
        return (value.m_Kind == AS::KIND_DOUBLE && value.m_Double == 0) ||
               (value.m_Kind == AS::KIND_FLOAT && value.m_Float == 0) ||
               (value.m_Kind == AS::KIND_INTEGER && value.m_Integer == 0);
    };
    std::string constructor;
    // Example: Push "Bar", 0, "Object", or Push "Bar" then Push 0, "Object", gives three values;
    // NewObject and SetMember must follow. A fourth value gathered from the pushes fails the
    // match.
    if (values.size() == 3 && isZero(values[1]) && GetString(values[2], constructor) && constructor == STR_OBJECT &&
        after + 1 < m_Size && IsA(m_In.GetUnlabeled(after), AS::ActionNewObject::instanceOfRegistrator) &&
        IsA(m_In.GetUnlabeled(after + 1), AS::ActionSetMember::instanceOfRegistrator)) {
        // The position rests on the SetMember, so Read can check that the If's target comes right
        // after it.
        m_Position = after + 1;
        return BlockKind::kNamespace;
    }
    // A push of just the name, as in _global.path.Bar = function, leaves a class; a push of
    // several values that is not new Object is neither.
    return push->ValueCount() == 1 ? BlockKind::kClass : BlockKind::kNone;
}

bool Reader::Read(AS::SourceList& body, std::vector<std::string>& path)
{
    // path grows by one name per package block, and takes the class name only for an interface.
    path.clear();
    ReadConstantPool();
    // Every pass consumes at least one node, so the walk ends.
    for (;;) {
        const std::string made = path.empty() ? std::string() : " after the package " + ConcatStringArray(path, '.');
        if (m_Position >= m_Size)
            return Refuse("the script ends" + made + " before any block defines the class");
        std::string name;
        std::size_t target = 0;
        if (!ReadGuardedName(path, name) || !SkipNotNot() || !SkipIf(target))
            return Refuse("no test for the class or a further package follows" + made);
        // m_Name keeps the name reached even when a later check refuses, for ReadClass to report.
        m_Name = path;
        m_Name.push_back(name);
        const std::string block = "the block of " + ConcatStringArray(m_Name, '.');
        // The block ends at a Pop the if lands on, or, as other compilers lay it out,
        // where the if lands: the script's end, or the next package's block.
        const bool endsWithPop = IsCorrectLabeledPop(target);
        // A target equal to m_Size means the test leads to the script's end, where no label
        // stands.
        if (!endsWithPop && target != m_Size && !IsLabeledOnce(target))
            return Refuse(block + " does not end where its test leads");
        const std::size_t bodyStart = m_Position;
        if (bodyStart >= m_Size)
            return Refuse(block + " is cut off by the end of the script");
        // Here target equals bodyStart, since a positive offset lands no earlier than the node
        // after the If; the only node left is the Pop.
        if (endsWithPop && bodyStart + 1 == m_Size) {
            // The if jumps straight to the Pop that ends the script: nothing defines the
            // name but the test itself, the shape of an interface.
            path.push_back(name);
            body.m_Items.clear();
            return true;
        }
        switch (CheckIsNamespaceDecl(name, path)) {
        case BlockKind::kClass:
            // Rewinds what CheckIsNamespaceDecl read, so the body begins with the assignment.
            m_Position = bodyStart;
            // Once a package block set it, it stays set.
            m_Registers = m_Registers || BeginsWithFunction();
            // The class block ends the script: what would follow it would be lost.
            if (endsWithPop ? target + 1 != m_Size : target != m_Size)
                return Refuse("code follows " + block + ", which a class file would lose");
            // The body takes the nodes from the block's start up to the target, and the closing
            // Pop is added after them.
            body.Assign(m_In, bodyStart, target);
            if (endsWithPop)
                body.Append(m_In.GetUnlabeled(target));
            return true;
        case BlockKind::kNamespace:
            m_Registers = true;
            // The SetMember must be the block's last node, and the target must lie inside the
            // script so a further block can follow.
            if (m_Position + 1 != target || target >= m_Size)
                return Refuse(block + " does more than make the package");
            path.push_back(name);
            // The next pass starts after the Pop, or at the labelled target when the block ends
            // without one.
            m_Position = endsWithPop ? target + 1 : target;
            break;
        case BlockKind::kNone:
            return Refuse(block + " neither makes a package nor defines a class");
        }
    }
}

} // namespace AS2
