#include "as2/classes/AS2Reader.h"

#include "as/expressions/ASCalls.h"
#include "as/expressions/ASComparisons.h"
#include "as/expressions/ASConstant.h"
#include "as/engine/ASContext.h"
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

bool Reader::ReadClass(AS::Context& context, AS::SourceList& in, AS::SourceList& body, std::vector<std::string>& path)
{
    if (in.Size() == 0)
        return false;
    return Reader(context, in).Read(body, path);
}

Reader::Reader(AS::Context& context, AS::SourceList& in) : m_Context(context), m_In(in), m_Size(in.Size()) {}

bool Reader::GetString(const AS::ConstantValue& value, std::string& out) const
{
    if (value.m_Kind == AS::KIND_STRING) {
        out = m_Context.DecodeText(value.m_String);
        return true;
    }
    return value.GetString(m_Context.m_ConstantPool, out);
}

bool Reader::GetString1(const AS::Action* node, std::string& out) const
{
    const AS::ActionPush* push = AsPush(node);
    return push != nullptr && push->m_Values.size() == 1 && GetString(push->m_Values[0], out);
}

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
    if (m_Position + 2 >= m_Size || !GetString1(m_In.GetUnlabeled(m_Position), name) || name != STR_GLOBAL ||
        !IsA(m_In.GetUnlabeled(m_Position + 1), AS::ActionGetVariable::instanceOfRegistrator))
        return false;
    m_Position += 2;
    return true;
}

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
        if (m_Position + 2 >= m_Size ||
            !IsA(m_In.GetUnlabeled(m_Position + 1), AS::ActionLogicalNot::instanceOfRegistrator))
            return false;
        m_Position += 2;
    }
    return m_Position < m_Size;
}

bool Reader::SkipIf(std::size_t& target)
{
    const AS::Action* node = m_In.GetUnlabeled(m_Position);
    if (!IsA(node, AS::ActionIf::instanceOfRegistrator) || static_cast<const AS::Jump*>(node)->m_Offset <= 0)
        return false;
    target = m_Position + static_cast<std::size_t>(static_cast<const AS::Jump*>(node)->m_Offset);
    ++m_Position;
    return true;
}

bool Reader::IsLabeledOnce(std::size_t target) const
{
    if (target >= m_Size)
        return false;
    const AS::Action* slot = m_In.At(target);
    return IsA(slot, AS::Label::instanceOfRegistrator) && static_cast<const AS::Label*>(slot)->m_Offsets.size() == 1;
}

bool Reader::IsCorrectLabeledPop(std::size_t target) const
{
    return IsLabeledOnce(target) && IsA(m_In.GetUnlabeled(target), AS::ActionPop::instanceOfRegistrator);
}

Reader::BlockKind Reader::CheckIsNamespaceDecl(const std::string& name, const std::vector<std::string>& path)
{
    std::string first;
    if (GetString1(m_In.GetUnlabeled(m_Position), first) && first != STR_GLOBAL)
        return BlockKind::kClass;
    if (!IsGlobalEvaluating() || !SkipPath(path) || m_Position >= m_Size)
        return BlockKind::kNone;
    const AS::ActionPush* push = AsPush(m_In.GetUnlabeled(m_Position));
    if (push == nullptr || push->m_Values.empty())
        return BlockKind::kNone;
    std::string pushed;
    if (!GetString(push->m_Values[0], pushed) || pushed != name)
        return BlockKind::kNone;
    if (push->m_Values.size() == 1)
        return BlockKind::kClass;
    // _global.path.name = new Object(): the name, 0 arguments, the constructor's name.
    std::string constructor;
    if (push->m_Values.size() != 3 || push->m_Values[1].m_Kind != AS::KIND_DOUBLE || push->m_Values[1].m_Double != 0 ||
        !GetString(push->m_Values[2], constructor) || constructor != STR_OBJECT || m_Position + 2 >= m_Size ||
        !IsA(m_In.GetUnlabeled(m_Position + 1), AS::ActionNewObject::instanceOfRegistrator) ||
        !IsA(m_In.GetUnlabeled(m_Position + 2), AS::ActionSetMember::instanceOfRegistrator))
        return BlockKind::kNone;
    m_Position += 2;
    return BlockKind::kNamespace;
}

bool Reader::Read(AS::SourceList& body, std::vector<std::string>& path)
{
    path.clear();
    ReadConstantPool();
    // Every pass consumes at least one node, so the walk ends.
    for (;;) {
        if (m_Position >= m_Size)
            return false;
        std::string name;
        std::size_t target = 0;
        if (!ReadGuardedName(path, name) || !SkipNotNot() || !SkipIf(target))
            return false;
        // The block ends at a Pop the if lands on, or, as other compilers lay it out,
        // where the if lands: the script's end, or the next package's block.
        const bool endsWithPop = IsCorrectLabeledPop(target);
        if (!endsWithPop && target != m_Size && !IsLabeledOnce(target))
            return false;
        const std::size_t bodyStart = m_Position;
        if (bodyStart >= m_Size)
            return false;
        if (endsWithPop && bodyStart + 1 == m_Size) {
            // The if jumps straight to the Pop that ends the script: nothing defines the
            // name but the test itself, the shape of an interface.
            path.push_back(name);
            body.m_Items.clear();
            return true;
        }
        switch (CheckIsNamespaceDecl(name, path)) {
        case BlockKind::kClass:
            // The class block ends the script: what would follow it would be lost.
            if (endsWithPop ? target + 1 != m_Size : target != m_Size)
                return false;
            body.Assign(m_In, bodyStart, target);
            if (endsWithPop)
                body.Append(m_In.GetUnlabeled(target));
            return true;
        case BlockKind::kNamespace:
            if (m_Position + 1 != target || target >= m_Size)
                return false;
            path.push_back(name);
            m_Position = endsWithPop ? target + 1 : target;
            break;
        case BlockKind::kNone:
            return false;
        }
    }
}

} // namespace AS2
