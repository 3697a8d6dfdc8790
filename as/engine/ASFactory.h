#pragma once

#include "as/engine/ASAction.h"
#include "as/engine/ASNodeArena.h"
#include "as/support/ASLimits.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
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
    // The bytes a node of the class takes, for the walk over the factory's nodes.
    std::uint16_t size = 0;
};

// Makes, clones and owns the nodes of one decompilation, and frees them all when it
// ends. Their memory comes from the factory's arena, in creation order, and goes back
// all at once: a script makes many small nodes and frees none of them before it ends.
// Sanitizer builds give each node a heap block of its own instead, so that a use
// after free is still caught.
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
            Register({nullptr, nullptr, CreationKind::Abstract, 0}, X::instanceOfRegistrator, X::kLineage);
        }
        template <class X>
        void AddShared()
        {
            Register({&ActionFactory::SingletonCreator<X>, &ActionFactory::SingletonCloner, CreationKind::Shared,
                      sizeof(X)},
                     X::instanceOfRegistrator, X::kLineage);
        }
        template <class X>
        void AddPerNode()
        {
            Register({&ActionFactory::Creator<X>, &ActionFactory::Cloner<X>, CreationKind::PerNode, sizeof(X)},
                     X::instanceOfRegistrator, X::kLineage);
        }

    private:
        CreatorsStorage();
        void Register(const ActionClassDescriptor& descriptor, ActionCode code, const Lineage& lineage);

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
            return descriptor.creator(*this);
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
    // Lowers the cap on the memory of this decompilation's nodes.
    void LimitMemory(std::size_t bytes) { m_Arena.LimitMemory(bytes); }
    // An array of `count` plain values that lives as long as the factory's nodes.
    template <class T>
    T* MakeArray(std::size_t count)
    {
        static_assert(std::is_trivially_destructible_v<T> && alignof(T) <= NodeArena::kGrain);
        if (count > Limits::kMaxScriptMemory / sizeof(T))
            throw LimitException("The script is too large to be decompiled.");
        T* array = static_cast<T*>(m_Arena.AllocateData(count * sizeof(T)));
        std::uninitialized_value_construct_n(array, count);
        return array;
    }
    // The one copy of `text` that the nodes of this decompilation share: the same
    // names come back all through a script. It lives as long as the factory.
    const std::string& Intern(std::string_view text);

private:
    template <class X, class... Args>
    Action* Place(Args&&... args)
    {
        static_assert(alignof(X) <= NodeArena::kGrain && sizeof(X) <= NodeArena::kMaxAllocation);
#ifdef QUENBY_SANITIZE
        m_Arena.Charge(sizeof(X));
        m_Owned.push_back(nullptr);
        X* node;
        try {
            node = new X(std::forward<Args>(args)...);
        } catch (...) {
            m_Owned.pop_back();
            throw;
        }
        m_Owned.back() = node;
#else
        void* p = m_Arena.Allocate(sizeof(X));
        X* node;
        try {
            node = ::new (p) X(std::forward<Args>(args)...);
        } catch (...) {
            m_Arena.Unallocate(p, sizeof(X));
            throw;
        }
        // The walk over the arena finds each node at the start of its memory.
        if (static_cast<void*>(static_cast<Action*>(node)) != p) {
            node->~X();
            m_Arena.Unallocate(p, sizeof(X));
            throw Exception("Internal decoder error");
        }
#endif
        node->m_Code = static_cast<std::int16_t>(X::instanceOfRegistrator);
        node->m_Registered = true;
        ++m_Live;
        return node;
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
        return factory.Place<X>();
    }
    template <class X>
    static Action* Cloner(ActionFactory& factory, const Action* node)
    {
        return factory.Place<X>(static_cast<const X&>(*node));
    }
    template <class X>
    static Action* SingletonCreator(ActionFactory&)
    {
        struct Holder {
            X node;
            Holder()
            {
                node.m_Code = static_cast<std::int16_t>(X::instanceOfRegistrator);
                node.m_Registered = true;
            }
        };
        static Holder holder;
        return &holder.node;
    }
    static Action* SingletonCloner(ActionFactory&, const Action* node) { return const_cast<Action*>(node); }

    Action* FabricateOther(ActionCode code);
    Action* CloneTree(const Action* node, std::size_t depth);

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    Context& m_Context;
    // Looked up once: every node made goes through it.
    const CreatorsStorage& m_Storage;
    NodeArena m_Arena;
#ifdef QUENBY_SANITIZE
    // Each node a heap block of its own, so that a use after free is still caught.
    std::vector<Action*> m_Owned;
#endif
    // Nodes freed one by one, with their sizes; the walk at the end steps over them.
    std::vector<std::pair<const void*, std::size_t>> m_Salvaged;
    std::unordered_set<std::string, TextHash, std::equal_to<>> m_Texts;
    std::size_t m_Live = 0;
};

// Fills the registry with every node class; defined beside the node units.
void RegisterNodeClasses(ActionFactory::CreatorsStorage& storage);

} // namespace AS
