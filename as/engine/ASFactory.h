#pragma once

#include "as/engine/ASAction.h"
#include "as/engine/ASNodeArena.h"
#include "as/support/ASLimits.h"

#include <array>
#include <cstddef>
#include <memory_resource>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

class CAction;

namespace AS {

class Context;

// How the nodes of a class come into being.
enum class CreationKind : std::uint8_t {
    None,      // no class has this id
    Abstract,  // the class has an id for class tests, but no nodes
    Shared,    // one immutable process-wide node for every request
    PerNode,   // a new node of the decompilation for every request
};

class ActionFactory;

// How one node class makes and copies its nodes; the factory frees what it made.
struct ActionClassDescriptor {
    Action* (*creator)(ActionFactory&) = nullptr;
    Action* (*cloner)(ActionFactory&, const Action*) = nullptr;
    CreationKind kind = CreationKind::None;
};

// Makes, clones and owns the nodes of one decompilation, and frees them all when it
// ends. Nodes are kept in creation order. Their memory comes from the factory's arena
// and goes back all at once: a script makes many small nodes and frees none of them
// before it ends. Sanitizer builds give each node a heap block of its own instead, so
// that a use after free is still caught.
class ActionFactory {
public:
    // The process-wide registry of node classes by class id, filled explicitly on
    // first use and only read afterwards.
    class CreatorsStorage {
    public:
        static const CreatorsStorage& GetInstance();
        // The descriptor of `code`; an empty one outside the registry.
        const ActionClassDescriptor& Get(ActionCode code) const
        {
            return code >= 0 && code < kRegistrySize ? m_Descriptors[static_cast<std::size_t>(code)] : kNone;
        }

        template <class X>
        void AddAbstract()
        {
            Register({nullptr, nullptr, CreationKind::Abstract}, X::instanceOfRegistrator);
        }
        template <class X>
        void AddShared()
        {
            Register({&ActionFactory::SingletonCreator<X>, &ActionFactory::SingletonCloner, CreationKind::Shared},
                     X::instanceOfRegistrator);
        }
        template <class X>
        void AddPerNode()
        {
            Register({&ActionFactory::Creator<X>, &ActionFactory::Cloner<X>, CreationKind::PerNode},
                     X::instanceOfRegistrator);
        }

    private:
        CreatorsStorage();
        void Register(const ActionClassDescriptor& descriptor, ActionCode code);

        static constexpr ActionClassDescriptor kNone{};
        std::array<ActionClassDescriptor, kRegistrySize> m_Descriptors{};
    };

    explicit ActionFactory(Context& context) : m_Context(context), m_Storage(CreatorsStorage::GetInstance()) {}
    ActionFactory(const ActionFactory&) = delete;
    ActionFactory& operator=(const ActionFactory&) = delete;
    ~ActionFactory() { SalvageAll(); }

    // A node of class `code`, never null. An unknown code or the id of an abstract
    // class gives the Nop after a warning.
    Action* Fabricate(ActionCode code)
    {
        // The common case inline: a class with a node per request.
        const ActionClassDescriptor& descriptor = m_Storage.Get(code);
        if (descriptor.kind == CreationKind::PerNode) [[likely]]
            return Adopt(descriptor.creator(*this), code);
        return FabricateOther(code);
    }
    // The node for a SWF action record, its operands copied from the record.
    Action* Fabricate(const CAction* record);
    // A node of class T; a class that is not registered is an internal error.
    template <class T>
    T* Make()
    {
        Action* node = Fabricate(T::instanceOfRegistrator);
        if (!node->Is(T::instanceOfRegistrator))
            throw Exception("Internal decoder error");
        return static_cast<T*>(node);
    }
    // A deep copy, or null for null or for a class without a cloner. A shared node
    // clones to itself.
    Action* Clone(const Action* node);
    // Destroys one node of this factory (shared nodes are never freed); its memory
    // goes back with the others at the end.
    void Salvage(Action* node);
    void SalvageAll();

    Context& GetContext() const { return m_Context; }
    // The nodes this factory owns now.
    std::size_t NodeCount() const { return m_Live; }
    // Makes room in the node list for a script of `records` action records.
    void ReserveFor(std::size_t records);
    // Lowers the cap on the memory of this decompilation's nodes.
    void LimitMemory(std::size_t bytes) { m_Arena.LimitMemory(bytes); }

private:
    template <class X, class... Args>
    Action* Construct(Args&&... args)
    {
        // Classes that keep lists of their own take this decompilation's memory for them.
        if constexpr (std::is_constructible_v<X, Args..., std::pmr::memory_resource*>)
            return Place<X>(std::forward<Args>(args)..., Memory());
        else
            return Place<X>(std::forward<Args>(args)...);
    }
    template <class X, class... Args>
    Action* Place(Args&&... args)
    {
#ifdef QUENBY_SANITIZE
        m_Arena.Charge(sizeof(X));
        Action* node = new X(std::forward<Args>(args)...);
#else
        Action* node = ::new (m_Arena.Allocate(sizeof(X), alignof(X))) X(std::forward<Args>(args)...);
#endif
        node->m_Lineage = &X::kLineage;
        return node;
    }
    std::pmr::memory_resource* Memory()
    {
#ifdef QUENBY_SANITIZE
        return std::pmr::new_delete_resource();
#else
        return &m_Arena;
#endif
    }
    static void Destroy(Action* node)
    {
#ifdef QUENBY_SANITIZE
        delete node;
#else
        node->~Action();
#endif
    }
    template <class X>
    static Action* Creator(ActionFactory& factory)
    {
        return factory.Construct<X>();
    }
    template <class X>
    static Action* Cloner(ActionFactory& factory, const Action* node)
    {
        return factory.Construct<X>(static_cast<const X&>(*node));
    }
    template <class X>
    static Action* SingletonCreator(ActionFactory&)
    {
        struct Holder {
            X node;
            Holder()
            {
                AssignCode(node, X::instanceOfRegistrator);
                node.m_Lineage = &X::kLineage;
            }
        };
        static Holder holder;
        return &holder.node;
    }
    static Action* SingletonCloner(ActionFactory&, const Action* node) { return const_cast<Action*>(node); }
    static void AssignCode(Action& node, ActionCode code) { node.m_Code = code; }

    Action* Adopt(Action* node, ActionCode code)
    {
        AssignCode(*node, code);
        node->m_FactorySlot = static_cast<std::uint32_t>(m_Nodes.size());
        m_Nodes.push_back(node);
        ++m_Live;
        return node;
    }
    Action* FabricateOther(ActionCode code);
    Action* CloneTree(const Action* node, std::size_t depth);

    Context& m_Context;
    // Looked up once: every node made goes through it.
    const CreatorsStorage& m_Storage;
    NodeArena m_Arena;
    std::vector<Action*> m_Nodes;
    std::size_t m_Live = 0;
};

// Fills the registry with every node class; defined beside the node units.
void RegisterNodeClasses(ActionFactory::CreatorsStorage& storage);

} // namespace AS
