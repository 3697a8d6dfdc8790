#include "as/engine/ASFactory.h"

#include "as/engine/ASContext.h"
#include "as/statements/ASJump.h"
#include "as/support/ASLimits.h"
#include "LowCore/core/LowCoreObject.h"

#include <algorithm>
#include <new>

namespace AS {

ActionFactory::CreatorsStorage::CreatorsStorage()
{
    RegisterNodeClasses(*this);
}

const ActionFactory::CreatorsStorage& ActionFactory::CreatorsStorage::GetInstance()
{
    // A function-local static is built once, even when several threads ask for it at the same
    // time.
    static const CreatorsStorage storage;
    return storage;
}

const Lineage* g_ClassLineages[kRegistrySize] = {};

void ActionFactory::CreatorsStorage::Register(const ActionClassDescriptor& descriptor, ActionCode code,
                                              const Lineage& lineage)
{
    // A negative, out-of-range or already registered id means two classes claim one id.
    if (code < 0 || code >= kRegistrySize || m_Descriptors[static_cast<std::size_t>(code)].kind != CreationKind::None)
        throw Exception("Internal decoder error");
    m_Descriptors[static_cast<std::size_t>(code)] = descriptor;
    g_ClassLineages[static_cast<std::size_t>(code)] = &lineage;
}

Action* ActionFactory::FabricateOther(ActionCode code)
{
    const ActionClassDescriptor* descriptor = &m_Storage.Get(code);
    // Only None and Abstract classes lack a creator; Shared classes reach their singleton here.
    if (descriptor->creator == nullptr) {
        m_Context.Warn("Unknown command was found and will be skipped.");
        code = Nop::instanceOfRegistrator;
        descriptor = &m_Storage.Get(code);
        if (descriptor->creator == nullptr)
            throw Exception("Internal decoder error");
    }
    return descriptor->creator(*this);
}

Action* ActionFactory::Fabricate(const CAction* record)
{
    Action* node = Fabricate(static_cast<ActionCode>(record->m_ActionCode));
    node->InitWith(record, *this);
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
    // The cloner copies the node with empty slots, which the loop below fills with cloned
    // children.
    const ActionClassDescriptor& descriptor = m_Storage.Get(node->m_Code);
    if (descriptor.cloner == nullptr)
        return nullptr;
    Action* copy = descriptor.cloner(*this, node);
    // A shared node clones to itself, and its children are left as they are.
    if (descriptor.kind == CreationKind::Shared)
        return copy;
    for (std::size_t i = 0; i < node->ChildCount(); ++i)
        copy->SetChild(i, CloneTree(node->m_Children[i], depth + 1));
    return copy;
}

void ActionFactory::Salvage(Action* node)
{
    if (node == nullptr)
        return;
    const auto salvaged = [node](const std::pair<const void*, std::size_t>& entry) { return entry.first == node; };
    // A node salvaged before is skipped, so salvaging it twice destroys it once.
    if (std::any_of(m_Salvaged.begin(), m_Salvaged.end(), salvaged))
        return;
#ifdef QUENBY_SANITIZE
    const auto owned = std::find(m_Owned.begin(), m_Owned.end(), node);
    if (owned == m_Owned.end())
        return;
    m_Owned.erase(owned);
#else
    if (!m_Arena.Holds(node))
        return;
    m_Salvaged.emplace_back(node, m_Storage.Get(node->m_Code).size);
#endif
    --m_Live;
    Destroy(node);
}

void ActionFactory::SalvageAll()
{
#ifdef QUENBY_SANITIZE
    for (Action* node : m_Owned)
        Destroy(node);
    m_Owned.clear();
    m_Arena.Release();
#else
    // Sorting lets lower_bound find each salvaged address as the walk reaches it.
    std::sort(m_Salvaged.begin(), m_Salvaged.end());
    // The callback returns each block's size so the walk can step to the next node; a salvaged
    // block gives its recorded size and is not destroyed again.
    m_Arena.Walk([this](void* p) -> std::size_t {
        const auto salvaged =
            std::lower_bound(m_Salvaged.begin(), m_Salvaged.end(), std::pair<const void*, std::size_t>(p, 0));
        if (salvaged != m_Salvaged.end() && salvaged->first == p)
            return salvaged->second;
        Action* node = std::launder(static_cast<Action*>(p));
        const std::size_t size = m_Storage.Get(node->m_Code).size;
        Destroy(node);
        return size;
    });
    m_Arena.Release();
#endif
    m_Salvaged.clear();
    m_Texts.clear();
    m_Live = 0;
}

const std::string& ActionFactory::Intern(std::string_view text)
{
    if (const auto found = m_Texts.find(text); found != m_Texts.end())
        return *found;
    // What an entry of the set takes besides the text's own bytes.
    constexpr std::size_t kEntry = 64;
    m_Arena.Charge(kEntry + text.size());
    return *m_Texts.emplace(text).first;
}

} // namespace AS
