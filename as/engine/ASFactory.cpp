#include "as/engine/ASFactory.h"

#include "as/engine/ASContext.h"
#include "as/statements/ASJump.h"
#include "as/support/ASLimits.h"
#include "LowCore/core/LowCoreObject.h"

#include <algorithm>

namespace AS {

ActionFactory::CreatorsStorage::CreatorsStorage()
{
    RegisterNodeClasses(*this);
}

const ActionFactory::CreatorsStorage& ActionFactory::CreatorsStorage::GetInstance()
{
    static const CreatorsStorage storage;
    return storage;
}

void ActionFactory::CreatorsStorage::Register(const ActionClassDescriptor& descriptor, ActionCode code)
{
    if (code < 0 || code >= kRegistrySize || m_Descriptors[static_cast<std::size_t>(code)].kind != CreationKind::None)
        throw Exception("Internal decoder error");
    m_Descriptors[static_cast<std::size_t>(code)] = descriptor;
}

void ActionFactory::ReserveFor(std::size_t records)
{
    // A script makes about two nodes per record; the cap bounds what a crafted count asks.
    m_Nodes.reserve(std::min<std::size_t>(2 * records, Limits::kMaxScriptMemory / sizeof(Action)));
}

Action* ActionFactory::FabricateOther(ActionCode code)
{
    const ActionClassDescriptor* descriptor = &m_Storage.Get(code);
    if (descriptor->creator == nullptr) {
        m_Context.Warn("Unknown command was found and will be skipped.");
        code = Nop::instanceOfRegistrator;
        descriptor = &m_Storage.Get(code);
        if (descriptor->creator == nullptr)
            throw Exception("Internal decoder error");
    }
    if (descriptor->kind == CreationKind::Shared)
        return descriptor->creator(*this);
    return Adopt(descriptor->creator(*this), code);
}

Action* ActionFactory::Fabricate(const CAction* record)
{
    Action* node = Fabricate(static_cast<ActionCode>(record->m_ActionCode));
    node->InitWith(record);
    return node;
}

Action* ActionFactory::Clone(const Action* node)
{
    return CloneTree(node, 0);
}

Action* ActionFactory::CloneTree(const Action* node, std::size_t depth)
{
    if (node == nullptr)
        return nullptr;
    if (depth > Limits::kMaxNesting)
        throw LimitException("The script is nested too deeply to be decompiled.");
    const ActionClassDescriptor& descriptor = m_Storage.Get(node->m_Code);
    if (descriptor.cloner == nullptr)
        return nullptr;
    if (descriptor.kind == CreationKind::Shared)
        return descriptor.cloner(*this, node);
    Action* copy = Adopt(descriptor.cloner(*this, node), node->m_Code);
    for (std::size_t i = 0; i < node->ChildCount(); ++i)
        copy->SetChild(i, CloneTree(node->m_Children[i], depth + 1));
    return copy;
}

void ActionFactory::Salvage(Action* node)
{
    if (node == nullptr || node->m_FactorySlot >= m_Nodes.size() || m_Nodes[node->m_FactorySlot] != node)
        return;
    m_Nodes[node->m_FactorySlot] = nullptr;
    --m_Live;
    Destroy(node);
}

void ActionFactory::SalvageAll()
{
    for (Action* node : m_Nodes) {
        if (node != nullptr)
            Destroy(node);
    }
    m_Nodes.clear();
    m_Arena.Release();
    m_Live = 0;
}

} // namespace AS
