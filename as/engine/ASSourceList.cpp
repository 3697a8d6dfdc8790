/*
 * Keeps a source list of nodes for one stretch of code, where a node that jumps reach is wrapped
 * in a Label. Each Label records the distance from itself to each jump arriving at it. When
 * parsed, a label reached by a later jump hands that whole stretch to LoopParser. Other labels
 * parse as the node they wrap.
 */
#include "as/engine/ASSourceList.h"

#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/statements/ASJump.h"
#include "as/statements/ASLoop.h"

#include <algorithm>
#include <stdexcept>

namespace AS {

void Label::AddOffset(std::int64_t offset)
{
    // Inserting at upper_bound keeps the offsets ascending and keeps duplicates, after any equal
    // ones.
    m_Offsets.insert(std::upper_bound(m_Offsets.begin(), m_Offsets.end(), offset), offset);
}

void Label::RemoveOffset(std::int64_t offset)
{
    const auto it = std::lower_bound(m_Offsets.begin(), m_Offsets.end(), offset);
    if (it != m_Offsets.end() && *it == offset)
        m_Offsets.erase(it);
}

std::int64_t Label::GetLoopOffset() const
{
    // Offsets are stored negated, so a positive one means the jump comes from a later node. The
    // largest is the furthest backward jump, and -1 means no jump comes back here.
    if (m_Offsets.empty() || m_Offsets.back() < 0)
        return -1;
    return m_Offsets.back();
}

bool Label::operator==(const Action& other) const
{
    // Two labels over equal nodes still differ when different jumps reach them.
    return Action::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const Label&>(other).m_Offsets == m_Offsets;
}

void Label::OnParse(Parser& parser)
{
    const std::int64_t offset = GetLoopOffset();
    if (offset == -1) {
        if (Action* labeled = GetLabeled())
            labeled->Parse(parser);
        return;
    }
    // A jump at index 10 with offset -4 stores 4 at index 6, so end is 6 + 4 + 1 = 11, which takes
    // in the jump itself.
    const std::size_t end = parser.m_Index + static_cast<std::size_t>(offset) + 1;
    LoopParser loops(parser.m_Context);
    if (Action* loop = loops.Parse(parser, parser.m_Index, end))
        parser.AddStatement(loop);
    // Parsing resumes just past the backward jump, which the loop has used up.
    parser.m_Next = end;
}

SourceList::SourceList(const SourceList& other, std::size_t first, std::size_t last) : m_Context(other.m_Context)
{
    Assign(other, first, last);
}

void SourceList::Assign(const SourceList& other, std::size_t first, std::size_t last)
{
    if (last == END)
        last = other.Size();
    // Unlike Add, which clamps, a bad range throws here.
    if (first > last || last > other.Size())
        throw std::out_of_range("source list range");
    const auto begin = other.m_Items.begin();
    m_Items.assign(begin + static_cast<std::ptrdiff_t>(first), begin + static_cast<std::ptrdiff_t>(last));
}

void SourceList::Add(const SourceList& other, std::size_t first, std::size_t last)
{
    last = std::min(last, other.Size());
    first = std::min(first, last);
    const auto begin = other.m_Items.begin();
    m_Items.insert(m_Items.end(), begin + static_cast<std::ptrdiff_t>(first), begin + static_cast<std::ptrdiff_t>(last));
}

void SourceList::RemoveFirst(std::size_t n)
{
    m_Items.erase(m_Items.begin(), m_Items.begin() + static_cast<std::ptrdiff_t>(std::min(n, m_Items.size())));
}

void SourceList::RemoveLast(std::size_t n)
{
    m_Items.resize(m_Items.size() - std::min(n, m_Items.size()));
}

void SourceList::SetUnlabeled(std::size_t index, Action* node)
{
    Action*& slot = m_Items.at(index);
    // A null slot is left null.
    if (slot == nullptr)
        return;
    // A label stays in place so that jumps still find it; only what it wraps is replaced.
    if (slot->Is(Label::instanceOfRegistrator))
        static_cast<Label*>(slot)->SetLabeled(node);
    else
        slot = node;
}

void SourceList::AddLabel(std::size_t index, std::int64_t offset)
{
    const auto target = static_cast<std::int64_t>(index) + offset;
    // Jumps landing outside the list get no label.
    if (target < 0 || target >= static_cast<std::int64_t>(m_Items.size()))
        return;
    Action*& slot = m_Items[static_cast<std::size_t>(target)];
    if (!slot->Is(Label::instanceOfRegistrator)) {
        Label* label = m_Context->m_Factory.Make<Label>();
        label->SetLabeled(slot);
        slot = label;
    }
    // The negated offset, plus the label's index, gives the index of the jumping node.
    static_cast<Label*>(slot)->AddOffset(-offset);
}

void SourceList::RemoveExternalJumps()
{
    const auto size = static_cast<std::int64_t>(m_Items.size());
    for (std::int64_t i = 0; i < size; ++i) {
        Action* node = m_Items[static_cast<std::size_t>(i)];
        if (node->Is(Label::instanceOfRegistrator)) {
            auto& offsets = static_cast<Label*>(node)->m_Offsets;
            // Drops offsets whose jumping node lies outside the list.
            std::erase_if(offsets, [&](std::int64_t o) { return i + o < 0 || i + o >= size; });
        }
        Action* unlabeled = GetUnlabeled(static_cast<std::size_t>(i));
        if (unlabeled == nullptr || !unlabeled->Is(Jump::instanceOfRegistrator))
            continue;
        auto* jump = static_cast<Jump*>(unlabeled);
        const std::int64_t target = i + jump->m_Offset;
        // A jump leaving the list is clamped to land on its first node or just past its end.
        if (target < 0)
            jump->m_Offset = -i;
        else if (target > size)
            jump->m_Offset = size - i;
    }
}

} // namespace AS
