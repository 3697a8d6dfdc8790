/*
 * Implements the node base: its child slots, its pool allocation, copying, structural equality and
 * writing. Child slots stay inline up to two, move to a power-of-two heap array beyond that, or
 * give their room to a leaf's own bytes. Each child change raises the node's height at once.
 * RecomputeHeight rebuilds height and weight from all children and enforces the nesting and size
 * caps.
 */
#include "as/engine/ASAction.h"

#include "LowCore/core/SmallObjectPool.h"
#include "as/support/ASLimits.h"
#include "as/support/ASStringStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace AS {

// Only a heap array is freed; inline slots and leaf bytes live inside the node.
ChildSlots::~ChildSlots()
{
    if (!IsInline())
        delete[] m_Heap;
}

void ChildSlots::NoSlot()
{
    throw std::out_of_range("no child slot at this index");
}

void ChildSlots::Grow(std::size_t count)
{
    if (IsLeaf())
        NoSlot();
    // The node cap keeps every list far below 2^32 slots.
    const auto order = static_cast<std::uint8_t>(std::max<int>(std::bit_width(count - 1), 2));
    auto* heap = new Action*[std::size_t{1} << order];
    // The old slots are copied before any previous heap array is freed, so growing from 8 to 16
    // keeps all 8.
    std::copy_n(Data(), m_Size, heap);
    if (!IsInline())
        delete[] m_Heap;
    m_Heap = heap;
    m_HeapOrder = order;
}

void* Action::operator new(std::size_t size)
{
    return SmallObject::Allocate(size);
}

void Action::operator delete(void* p, std::size_t size) noexcept
{
    SmallObject::Deallocate(p, size);
}

Action::Action(const Action& other)
    : m_Children(other.m_Children.Size()), m_Priority(other.m_Priority), m_IsExpression(other.m_IsExpression),
      m_Code(other.m_Code)
{
    // A leaf has no slots to size, so its payload bytes are copied instead.
    if (other.m_Children.IsLeaf()) {
        m_Children.MakeLeaf();
        std::memcpy(m_Children.LeafBytes(), other.m_Children.LeafBytes(), ChildSlots::kLeafBytes);
    }
}

bool Action::IsOfClass(ActionCode) const
{
    return false;
}

void Action::InitWith(const CAction*, ActionFactory&)
{
}

void Action::OnWrite(StringStream&) const
{
}

bool Action::operator==(const Action& other) const
{
    if (this == &other)
        return true;
    if (m_Code != other.m_Code || m_Children.Size() != other.m_Children.Size())
        return false;
    // Children are compared recursively through TestForEquality, so a null slot matches only a
    // null slot.
    for (std::size_t i = 0; i < m_Children.Size(); ++i) {
        if (!TestForEquality(m_Children[i], other.m_Children[i]))
            return false;
    }
    return true;
}

void Action::Write(StringStream& out) const
{
    StringStream::NestingGuard guard(out);
    OnWrite(out);
}

void Action::RaiseHeightAbove(const Action* child)
{
    // A child already at the cap would put this node one above it.
    if (child->m_Height >= Limits::kMaxNesting)
        throw LimitException("The script is nested too deeply to be decompiled.");
    m_Height = static_cast<std::uint16_t>(child->m_Height + 1);
}

void Action::SetChild(std::size_t index, Action* child)
{
    m_Children.At(index) = child;
    RaiseHeight(child);
}

void Action::AppendChild(Action* child)
{
    m_Children.PushBack(child);
    RaiseHeight(child);
}

void Action::ResizeChildren(std::size_t count)
{
    m_Children.Resize(count);
}

void Action::ClearChildren()
{
    m_Children.Clear();
}

void Action::RecomputeHeight()
{
    // Height is one above the tallest non-null child, and weight is one plus the children's
    // weights; e.g. children of height 2 and 3 with weights 3 and 5 give height 4 and weight 9.
    std::size_t height = 1;
    std::size_t weight = 1;
    for (const Action* child : Children()) {
        if (child == nullptr)
            continue;
        if (child->m_Height >= height)
            height = child->m_Height + 1u;
        weight += child->m_Weight;
    }
    if (height > Limits::kMaxNesting)
        throw LimitException("The script is nested too deeply to be decompiled.");
    if (weight > Limits::kMaxPrintedNodes)
        throw LimitException("The script is too large to be decompiled.");
    // Writing only on change leaves a node whose values already match untouched.
    if (height != m_Height)
        m_Height = static_cast<std::uint16_t>(height);
    if (weight != m_Weight)
        m_Weight = static_cast<std::uint32_t>(weight);
}

bool TestForEquality(const Action* a, const Action* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return *a == *b;
}

} // namespace AS
