#pragma once

#include "engine/ASNodeIds.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

class CAction;

namespace AS {

class StringStream;
class Parser;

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

// Declares the class id of a node class and its class test: a node answers true for
// its own id and for the ids of all its bases.
#define AS_NODE_CLASS(X, Base)                                                                     \
public:                                                                                            \
    static constexpr ::AS::ActionCode instanceOfRegistrator = ::AS::NodeId::X;                     \
    bool Is(::AS::ActionCode code) const override                                                  \
    {                                                                                              \
        return code == instanceOfRegistrator || Base::Is(code);                                    \
    }

// The base of every decompiler node. A node does not own its children: every node of
// one decompilation belongs to that decompilation's ActionFactory, and the shared
// nodes to the process. Shared nodes are never changed after their construction, so
// decompilations on different threads may use them at once.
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

    virtual bool Is(ActionCode code) const;
    // Copies the operands of the SWF action record the node was made from.
    virtual void InitWith(const CAction* record);
    // Writes the node as ActionScript.
    virtual void OnWrite(StringStream& out) const;
    // What the node does when the parser reaches it.
    virtual void OnParse(Parser& parser) = 0;
    // Structural equality: same code, same number of slots, equal children.
    virtual bool operator==(const Action& other) const;

    void Write(StringStream& out) const;
    void Parse(Parser& parser) { OnParse(parser); }

    std::size_t ChildCount() const { return m_Children.size(); }
    // Bounds-checked; an index past the slots throws std::out_of_range.
    Action* GetChild(std::size_t index) const { return m_Children.at(index); }
    const std::vector<Action*>& Children() const { return m_Children; }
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
    void UpdateHeight();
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
    void AddSlots(std::size_t count) { m_Children.resize(m_Children.size() + count); }

private:
    friend class ActionFactory;
    void RaiseHeight(const Action* child);

    std::vector<Action*> m_Children;
    Priority m_Priority : 15;
    Priority m_IsExpression : 1;
    std::uint16_t m_Height = 1;
    ActionCode m_Code = 0;
    std::uint32_t m_Weight = 1;
    // Position in the owning factory's node list; unused for shared nodes.
    std::uint32_t m_FactorySlot = UINT32_MAX;
};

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
