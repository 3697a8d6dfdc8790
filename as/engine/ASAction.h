#pragma once

#include "as/engine/ASNodeIds.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

class CAction;

namespace AS {

class StringStream;
class Parser;
class Action;
class ActionFactory;

// Output priority: a higher value binds tighter (0 to 26).
using Priority = std::uint16_t;

// The decompiler's error. Its message says what could not be decompiled.
class Exception : public std::exception {
public:
    explicit Exception(const std::string& message) : m_Message(message) {}
    const char* what() const noexcept override { return m_Message.c_str(); }

private:
    std::string m_Message;
};

// A cap was reached: the script is refused, and its message goes out as a warning so
// that the user learns which cap.
class LimitException : public Exception {
public:
    using Exception::Exception;
};

// The ids a node class answers to: its own and those of all its bases.
static_assert(kRegistrySize % 64 == 0);
struct Lineage {
    std::uint64_t bits[kRegistrySize / 64] = {};

    bool Has(ActionCode code) const
    {
        const auto c = static_cast<std::uint32_t>(code);
        return c < static_cast<std::uint32_t>(kRegistrySize) && ((bits[c / 64] >> (c % 64)) & 1) != 0;
    }
};

constexpr Lineage ExtendLineage(ActionCode code, const Lineage& base)
{
    Lineage lineage = base;
    lineage.bits[code / 64] |= std::uint64_t{1} << (code % 64);
    return lineage;
}

// Declares the class id of a node class and its class test: a node answers true for
// its own id and for the ids of all its bases.
#define AS_NODE_CLASS(X, Base)                                                                     \
public:                                                                                            \
    static constexpr ::AS::ActionCode instanceOfRegistrator = ::AS::NodeId::X;                     \
    static constexpr ::AS::Lineage kLineage = ::AS::ExtendLineage(::AS::NodeId::X, Base::kLineage); \
    bool IsOfClass(::AS::ActionCode code) const override                                           \
    {                                                                                              \
        return code == instanceOfRegistrator || Base::IsOfClass(code);                             \
    }

// The lineages of the registered classes by class id, filled with the registry before
// the first node is made and only read afterwards.
extern const Lineage* g_ClassLineages[kRegistrySize];

// The child slots of a node. Nearly every node has at most two, which are held in the
// node itself; longer lists (ifs, blocks, calls with many arguments) move to one heap
// array. New slots are empty (null).
//
// A node that never has children (a literal, a push) may keep 16 bytes of its own in
// their room instead: scripts make such nodes by the million. Its slots then hold
// none and can hold none.
class ChildSlots {
public:
    static constexpr std::size_t kLeafBytes = 16;

    ChildSlots() = default;
    explicit ChildSlots(std::size_t count) { Resize(count); }
    ChildSlots(const ChildSlots&) = delete;
    ChildSlots& operator=(const ChildSlots&) = delete;
    ~ChildSlots();

    // Gives the room of the (empty, inline) slots to the node's own bytes; adding a
    // slot from then on throws std::out_of_range.
    void MakeLeaf()
    {
        m_Size = 0;
        m_HeapOrder = kLeaf;
    }
    bool IsLeaf() const { return m_HeapOrder == kLeaf; }
    std::byte* LeafBytes() { return m_Leaf; }
    const std::byte* LeafBytes() const { return m_Leaf; }

    std::size_t Size() const { return m_Size; }
    Action* const* Data() const { return IsInline() ? m_Inline : m_Heap; }
    Action** Data() { return IsInline() ? m_Inline : m_Heap; }
    Action*& operator[](std::size_t index) { return Data()[index]; }
    Action* operator[](std::size_t index) const { return Data()[index]; }
    // Throw std::out_of_range past the slots.
    Action*& At(std::size_t index)
    {
        if (index >= m_Size)
            NoSlot();
        return Data()[index];
    }
    Action* At(std::size_t index) const { return const_cast<ChildSlots&>(*this).At(index); }
    void PushBack(Action* child)
    {
        if (m_Size == Capacity())
            Grow(std::size_t{m_Size} + 1);
        Data()[m_Size++] = child;
    }
    void Resize(std::size_t count)
    {
        if (count > Capacity())
            Grow(count);
        for (std::size_t i = m_Size; i < count; ++i)
            Data()[i] = nullptr;
        m_Size = static_cast<std::uint32_t>(count);
    }
    void Clear() { m_Size = 0; }

private:
    static constexpr std::size_t kInline = 2;
    static constexpr std::uint8_t kLeaf = 0xFF;
    bool IsInline() const { return m_HeapOrder == 0 || m_HeapOrder == kLeaf; }
    std::size_t Capacity() const { return m_HeapOrder == 0 ? kInline : IsLeaf() ? 0 : std::size_t{1} << m_HeapOrder; }
    [[noreturn]] static void NoSlot();
    // Moves the slots to a heap array of at least `count` slots.
    void Grow(std::size_t count);

    union {
        Action* m_Inline[kInline];
        Action** m_Heap;
        alignas(Action*) std::byte m_Leaf[kLeafBytes];
    };
    std::uint32_t m_Size = 0;
    // The heap array holds 2^m_HeapOrder slots; 0 while the slots are inline, kLeaf
    // once their room holds the node's own bytes.
    std::uint8_t m_HeapOrder = 0;
};

// The base of every decompiler node. A node does not own its children: every node of
// one decompilation belongs to that decompilation's ActionFactory, and the shared
// nodes to the process. Shared nodes are never changed after their construction, so
// decompilations on different threads may use them at once.
//
// A script of a million statements makes several million nodes, so the base is kept
// to 40 bytes: the fields below fill the tail of the child slots.
class Action {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    Action() : m_Priority(0), m_IsExpression(0) {}
    // Copies priority, expression bit and code; the copy gets as many child slots as
    // the source, all empty (the factory clones the children).
    Action(const Action& other);
    Action& operator=(const Action&) = delete;
    virtual ~Action() = default;

    static constexpr Lineage kLineage{};

    // The class test. Every node is tested many times over, so a node the factory
    // made answers from its class's lineage without a virtual call.
    bool Is(ActionCode code) const { return m_Registered ? g_ClassLineages[m_Code]->Has(code) : IsOfClass(code); }
    virtual bool IsOfClass(ActionCode code) const;
    // Copies the operands of the SWF action record the node was made from; what they
    // need of memory comes from `factory`, the node's own.
    virtual void InitWith(const CAction* record, ActionFactory& factory);
    // Writes the node as ActionScript.
    virtual void OnWrite(StringStream& out) const;
    // What the node does when the parser reaches it.
    virtual void OnParse(Parser& parser) = 0;
    // Structural equality: same code, same number of slots, equal children.
    virtual bool operator==(const Action& other) const;

    void Write(StringStream& out) const;
    void Parse(Parser& parser) { OnParse(parser); }

    std::size_t ChildCount() const { return m_Children.Size(); }
    // Bounds-checked; an index past the slots throws std::out_of_range.
    Action* GetChild(std::size_t index) const { return m_Children.At(index); }
    std::span<Action* const> Children() const { return {m_Children.Data(), m_Children.Size()}; }
    // The children as a list of their own, for callers that rebuild it.
    std::vector<Action*> CopyChildren() const { return {m_Children.Data(), m_Children.Data() + m_Children.Size()}; }
    // Setting a child keeps the node's height; a tree taller than the nesting cap
    // throws, which ends the script with the error comment.
    void SetChild(std::size_t index, Action* child);
    void AppendChild(Action* child);
    void ResizeChildren(std::size_t count);
    void ClearChildren();
    // Recomputes the height and the weight from the children's; callers that place a
    // node after changing a subtree below it call this. A tree that would print more
    // nodes than a script may hold (subtrees shared by both values of a conditional
    // can double it at every step) throws, which ends the script with the error
    // comment.
    void UpdateHeight()
    {
        // Most nodes pushed are leaves already at height 1 and weight 1; shared nodes
        // are among them and must not be written to.
        if (m_Children.Size() != 0 || m_Height != 1 || m_Weight != 1)
            RecomputeHeight();
    }
    std::size_t GetHeight() const { return m_Height; }
    // The nodes the tree prints, shared subtrees counted at every place; as of the
    // last UpdateHeight.
    std::size_t GetWeight() const { return m_Weight; }

    Priority GetPriority() const { return m_Priority; }
    bool IsExpression() const { return m_IsExpression != 0; }
    void SetExpression(bool on) { m_IsExpression = on ? 1 : 0; }
    ActionCode GetCode() const { return m_Code; }

protected:
    void SetPriority(Priority priority) { m_Priority = priority & 0x7FFF; }
    void AddSlots(std::size_t count) { m_Children.Resize(m_Children.Size() + count); }
    // For a class whose nodes never have children: makes a T of its own in the room of
    // the child slots, which a copy of the node copies. T is a plain record.
    template <class T>
    T& MakeLeafPayload()
    {
        static_assert(sizeof(T) <= ChildSlots::kLeafBytes && alignof(T) <= alignof(Action*));
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
        m_Children.MakeLeaf();
        return *::new (m_Children.LeafBytes()) T();
    }
    template <class T>
    T& LeafPayload()
    {
        return *std::launder(reinterpret_cast<T*>(m_Children.LeafBytes()));
    }
    template <class T>
    const T& LeafPayload() const
    {
        return *std::launder(reinterpret_cast<const T*>(m_Children.LeafBytes()));
    }

private:
    friend class ActionFactory;
    void RaiseHeight(const Action* child)
    {
        // A child lower than the node leaves its height as it is.
        if (child != nullptr && child->m_Height >= m_Height)
            RaiseHeightAbove(child);
    }
    void RaiseHeightAbove(const Action* child);
    void RecomputeHeight();

    [[no_unique_address]] ChildSlots m_Children;
    // Set by the factory, whose registry knows the class by its code; the virtual
    // class test stands in for nodes made elsewhere.
    bool m_Registered = false;
    Priority m_Priority : 15;
    Priority m_IsExpression : 1;
    std::uint16_t m_Height = 1;
    std::int16_t m_Code = 0;
    std::uint32_t m_Weight = 1;
};
static_assert(kRegistrySize <= INT16_MAX, "a class id fits the node's code field");
static_assert(sizeof(void*) != 8 || sizeof(Action) == 40, "the node base stays 40 bytes");

// The first node's equality applied to the second; two nulls are equal.
bool TestForEquality(const Action* a, const Action* b);

// A pointer that deletes only what it owns.
template <class T>
class SmartPtr {
public:
    SmartPtr(T* pointer, bool owns) : m_Ptr(pointer), m_Owned(owns ? pointer : nullptr) {}
    SmartPtr(const SmartPtr&) = delete;
    SmartPtr& operator=(const SmartPtr&) = delete;

    void Reset(T* pointer, bool owns)
    {
        // Holding the same pointer again only changes whether it is owned.
        if (m_Owned.get() == pointer)
            (void)m_Owned.release();
        m_Owned.reset(owns ? pointer : nullptr);
        m_Ptr = pointer;
    }
    T* Get() const { return m_Ptr; }
    T& operator*() const { return *m_Ptr; }

private:
    T* m_Ptr;
    std::unique_ptr<T> m_Owned;
};

} // namespace AS
