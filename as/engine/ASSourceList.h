#pragma once

#include "as/engine/ASAction.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace AS {

class Context;

// A node that wraps a branch target in a source list. Child 0 is the labelled node.
class Label : public Action {
    AS_NODE_CLASS(Label, Action)
public:
    Label() { AddSlots(1); }

    Action* GetLabeled() const { return GetChild(0); }
    void SetLabeled(Action* node) { SetChild(0, node); }
    // Records one jump that reaches the label: the jump's index minus the label's.
    // Offsets stay in ascending order.
    void AddOffset(std::int64_t offset);
    // Removes one occurrence, when there is one.
    void RemoveOffset(std::int64_t offset);
    // The largest offset when it is not negative (a jump back to the label), else -1.
    std::int64_t GetLoopOffset() const;

    bool operator==(const Action& other) const override;
    // Transparent unless a jump comes back to it: then the loop is handed on.
    void OnParse(Parser& parser) override;

    std::vector<std::int64_t> m_Offsets;
};

// The node list of one action block, one slot per action. Copies share the nodes.
class SourceList {
public:
    static constexpr std::size_t END = static_cast<std::size_t>(-1);

    explicit SourceList(Context& context) : m_Context(&context) {}
    SourceList(const SourceList& other, std::size_t first, std::size_t last);
    SourceList(const SourceList&) = default;
    SourceList(SourceList&&) = default;
    SourceList& operator=(SourceList&&) = default;
    SourceList& operator=(const SourceList&) = default;

    // Becomes exactly the nodes first up to, not including, last of `other` (END: its
    // end). A range outside `other` throws std::out_of_range.
    void Assign(const SourceList& other, std::size_t first, std::size_t last);
    // Appends the nodes first up to last of `other`, both clamped to its size.
    void Add(const SourceList& other, std::size_t first, std::size_t last);
    void RemoveFirst(std::size_t n);
    void RemoveLast(std::size_t n);
    void Append(Action* node) { m_Items.push_back(node); }
    void Reserve(std::size_t n) { m_Items.reserve(n); }

    std::size_t Size() const { return m_Items.size(); }
    // The node as stored; bounds-checked.
    Action* At(std::size_t index) const { return m_Items.at(index); }
    // The node unwrapped from its Label; bounds-checked.
    Action* GetUnlabeled(std::size_t index) const
    {
        Action* node = m_Items.at(index);
        if (node != nullptr && node->Is(Label::instanceOfRegistrator))
            return static_cast<Label*>(node)->GetLabeled();
        return node;
    }
    void SetUnlabeled(std::size_t index, Action* node);
    // Records that the jump at `index` reaches the node at index + offset; targets
    // outside the list get no Label.
    void AddLabel(std::size_t index, std::int64_t offset);
    // Makes a cut-out list self-contained: jumps that leave it are moved to its
    // first node or its end, offsets of jumps from outside are dropped.
    void RemoveExternalJumps();

    Context& GetContext() const { return *m_Context; }

    std::vector<Action*> m_Items;

private:
    Context* m_Context;
};

} // namespace AS
