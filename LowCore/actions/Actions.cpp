/*
 * Reads and writes a script as a list of action records and converts branch byte distances to
 * action indexes and back. ReadSWF first frames the raw bytes into m_ActionSizes and their prefix
 * sums m_Starts, so GetIndexOffset can resolve distances while the base list reading runs through
 * the GetSWFItem and KeepReadItem overrides. WriteSWF rebuilds the sizes from each record's body
 * before writing any record, so GetBranchOffset measures the new layout. ReadEach sets m_Visit so
 * that KeepReadItem hands each record to a visitor instead of keeping it; a guard clears that
 * state and the framing afterwards.
 */
#include "LowCore/actions/Actions.h"

#include "LowCore/actions/ActionTable.h"
#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/SWF.h"

#include <algorithm>
#include <array>
#include <cstring>

CActionsItem::CActionsItem(CSWFObject* parent, unsigned char style) : CSWFItemsUnCountable(parent, style)
{
    m_DefaultClassID = ID_CAction;
}

// The table is filled once, on the first call. Codes that GetActionTable does not list map to
// ID_CUnKnownAction, and a code listed twice takes its later entry.
int CActionsItem::GetActionClass(unsigned char code)
{
    // Every action read asks: the table is spread over all codes once.
    static const std::array<int, 256> classes = [] {
        std::array<int, 256> t;
        t.fill(ID_CUnKnownAction);
        for (const ActionInfo& info : GetActionTable())
            t[info.code] = info.classId;
        return t;
    }();
    return classes[code];
}

bool CActionsItem::IsLastItem(const CSWFItem* item) const
{
    return item == nullptr || item->GetClassID() == ID_CEndAction;
}

CSWFItem* CActionsItem::Add(int code)
{
    // Codes outside one byte are refused with nullptr. The code is stored on the action, so an
    // unknown-class action keeps the code it was added with.
    if (code < 0 || code > 0xFF)
        return nullptr;
    SWFItemPtr item;
    if (!CreateItem(item, GetActionClass(static_cast<unsigned char>(code))))
        return nullptr;
    auto* action = static_cast<CAction*>(item.get());
    action->m_ActionCode = static_cast<std::uint8_t>(code);
    Append(std::move(item));
    return action;
}

void CActionsItem::BuildStarts()
{
    // m_Starts holds one more entry than there are sizes, and its last entry is the total length:
    // sizes {1,5,3,1} give starts {0,1,6,9,10}.
    m_Starts.assign(m_ActionSizes.size() + 1, 0);
    for (size_t k = 0; k < m_ActionSizes.size(); ++k)
        m_Starts[k + 1] = m_Starts[k] + m_ActionSizes[k];
}

long CActionsItem::GetIndexOffset(long index, long offset) const
{
    // The position is the end of action `index` plus `offset`. The End entry (index n-1) and any
    // index past it are refused, as is a stale m_Starts.
    const long n = static_cast<long>(m_ActionSizes.size());
    if (index < 0 || index + 1 >= n || static_cast<long>(m_Starts.size()) != n + 1)
        return 0;
    // With starts {0,1,6,9,10}, index 0 and offset 5, the position is 1+5=6, and the forward
    // search finds the start 6 at index 2. A position inside a record rounds forward to the next
    // start.
    const std::int64_t position = m_Starts[static_cast<size_t>(index + 1)] + offset;
    if (offset >= 0) {
        // The first action from index + 1 on that starts at or beyond the position.
        const auto first = m_Starts.begin() + index + 1;
        const auto last = m_Starts.begin() + n;
        const auto it = std::lower_bound(first, last, position);
        // A position past the End record's start finds nothing and gives 0.
        return it == last ? 0 : static_cast<long>(it - m_Starts.begin());
    }
    // The last action up to `index` that starts at or before the position.
    const auto first = m_Starts.begin();
    const auto last = m_Starts.begin() + index + 1;
    const auto it = std::upper_bound(first, last, position);
    // With the same starts, index 1 and offset -1, the position is 5. upper_bound over {0,1} stops
    // at the end, so the result is 1: the action that contains the position.
    return it == first ? 0 : static_cast<long>(it - first) - 1;
}

long CActionsItem::GetBranchOffset(long index, long target) const
{
    const long n = static_cast<long>(m_ActionSizes.size());
    if (index < 0 || target < 0 || index + 1 >= n || target >= n || static_cast<long>(m_Starts.size()) != n + 1)
        return kNoOffset;
    // With starts {0,1,6,9,10}, index 0 and target 2 give 6-1=5. A branch at index 1 to itself
    // gives 1-6=-5, which is minus its size.
    return static_cast<long>(m_Starts[static_cast<size_t>(target)] - m_Starts[static_cast<size_t>(index + 1)]);
}

bool CActionsItem::ReadSWF(CSWFStream* s)
{
    // Framing works on whole bytes from the current position.
    s->FlushBits();
    // Frame every record first, so that branches can be resolved while reading.
    m_ActionSizes.clear();
    const std::uint8_t* data = s->GetData();
    // A stream already short of data is framed as empty, which gives a single closing entry of 0.
    const std::uint64_t size = s->GetDeficit() < 0 ? 0 : s->GetSize();
    const std::uint64_t start = s->GetPosition();
    std::uint64_t position = start;
    // Where the list's bytes end: past its End, or where a record runs past the data.
    std::uint64_t listEnd = size;
    for (;;) {
        // The data ended with no End record, so the closing entry is 0 because there is no End
        // byte to count.
        if (position >= size) {
            m_ActionSizes.push_back(0);
            break;
        }
        const std::uint8_t code = data[position];
        if (code == 0) {
            m_ActionSizes.push_back(1);
            // The End record is one byte, and the list's bytes end just after it.
            listEnd = position + 1;
            break;
        }
        std::uint64_t record = 1;
        if (code >= 0x80) {
            // Fewer than three bytes remain for a long record's header, so the remaining bytes are
            // its size and nothing from here on is in the list.
            if (position + 3 > size) {
                m_ActionSizes.push_back(static_cast<std::int32_t>(size - position));
                listEnd = position;
                break;
            }
            record = RecordSize(data + position);
            if (position + record > size) {
                // The record's length runs past the data, so only its header is counted.
                m_ActionSizes.push_back(3);
                listEnd = position;
                break;
            }
        }
        m_ActionSizes.push_back(static_cast<std::int32_t>(record));
        position += record;
    }
    BuildStarts();
    // A list read record by record is never written.
    if (m_Visit == nullptr)
        m_SizesAsRead.assign(m_ActionSizes.begin(), m_ActionSizes.end());
    m_Held.reset();
    // Only a whole read keeps held bytes, copied from the first record to the end of the data, and
    // only when the list stops before the data does.
    if (m_Visit == nullptr && listEnd < size)
        m_Held = std::make_unique<const std::string>(reinterpret_cast<const char*>(data + start), size - start);
    // GetSWFItem sets this flag during the base read below. The base read's own result is not
    // used; the method reports framing failure alone.
    m_FramingFailed = false;
    CSWFItemsUnCountable::ReadSWF(s);
    return !m_FramingFailed;
}

bool CActionsItem::ReadEach(CSWFStream* s, const RecordVisitor& visit)
{
    // The guard resets the visit state and drops the framing however ReadSWF returns, so later
    // calls see an ordinary list.
    struct Visiting {
        CActionsItem& list;
        ~Visiting()
        {
            list.m_Visit = nullptr;
            // The framing served the visits only.
            list.m_ActionSizes = {};
            list.m_Starts = {};
        }
    } visiting{*this};
    m_Visit = &visit;
    m_Visited = 0;
    // No sizes are kept as read, so a later WriteSWF treats the script as changed.
    m_SizesAsRead.clear();
    return ReadSWF(s);
}

void CActionsItem::KeepReadItem(SWFItemPtr item, std::uint64_t consumed, std::uint64_t remaining)
{
    if (m_Visit == nullptr) {
        CSWFItemsUnCountable::KeepReadItem(std::move(item), consumed, remaining);
        return;
    }
    (*m_Visit)(m_Visited++, *static_cast<CAction*>(item.get()));
}

bool CActionsItem::WritesBackAsRead(long index, CAction& record, const std::uint8_t* listBytes)
{
    // Works only while the framing from ReadSWF is present, so only from inside a ReadEach
    // visitor. The End entry is refused.
    if (index < 0 || static_cast<std::size_t>(index) + 1 >= m_ActionSizes.size())
        return false;
    CSWFStream& again = m_Scratch;
    again.Empty();
    const auto size = static_cast<std::size_t>(m_ActionSizes[static_cast<std::size_t>(index)]);
    // The record is written with its distances kept as read, then its length and bytes are
    // compared with the original record at m_Starts[index].
    return WriteRecord(&again, &record, index, false) && again.GetSize() == size &&
           std::memcmp(again.GetData(), listBytes + m_Starts[static_cast<std::size_t>(index)], size) == 0;
}

bool CActionsItem::GetSWFItem(CSWFStream* s, SWFItemPtr& out, int)
{
    out.reset();
    // The data ended without an End action; the list is closed on writing.
    if (s->GetDataRest() <= 0)
        return false;
    CSWFStream body;
    std::uint8_t code = 0;
    // A record that cannot be split off is what makes ReadSWF return false.
    if (!s->GetNextAction(&code, &body)) {
        m_FramingFailed = true;
        return false;
    }
    if (!CreateItem(out, GetActionClass(code)))
        return false;
    auto* action = static_cast<CAction*>(out.get());
    action->m_ActionCode = code;
    return ItemReadSWF(&body, action);
}

bool CActionsItem::PostSWFItem(CSWFStream* s, CSWFItem* item)
{
    if (item == m_LastItem.get())
        return s->WriteU8(0);
    // The End item is written as its single zero byte, and every other action at its own index.
    return WriteRecord(s, static_cast<CAction*>(item), m_Items->IndexOf(item), false);
}

bool CActionsItem::WriteSWF(CSWFStream* s)
{
    const int count = GetSize();
    // Every entry starts at 1, so the closing entry stands for the End byte written last.
    m_ActionSizes.assign(static_cast<size_t>(count) + 1, 1);
    CSWFStream body;
    for (int i = 0; i < count; ++i) {
        CAction* action = GetAction(i);
        if (action == nullptr || !RecordBody(action, body))
            return false;
        const std::uint64_t length = action->m_ActionCode >= 0x80 ? 3 + std::uint64_t(body.GetSize()) : 1;
        // Codes from 0x80 add a 3-byte header to their body, and lower codes are the code byte
        // alone. A length above INT32_MAX is clamped.
        m_ActionSizes[static_cast<size_t>(i)] = static_cast<std::int32_t>(std::min<std::uint64_t>(length, INT32_MAX));
    }
    // The starts must match the new sizes before any record is written, since WriteRecord measures
    // distances against them.
    BuildStarts();
    // The closing entry differs when the script had no End action; it moves nothing.
    const bool changed = m_SizesAsRead.size() != m_ActionSizes.size()
        || !std::equal(m_ActionSizes.begin(), m_ActionSizes.end() - 1, m_SizesAsRead.begin());
    for (int i = 0; i < count; ++i)
        if (!WriteRecord(s, GetAction(i), i, changed))
            return false;
    return s->WriteU8(0);
}

void CActionsItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItemsUnCountable>(this, parent, style, out)) {
        // The framing is not copied, because WriteSWF rebuilds it. The held bytes get their own
        // copy.
        c->m_SizesAsRead = m_SizesAsRead;
        c->m_Held = m_Held ? std::make_unique<const std::string>(*m_Held) : nullptr;
    }
}

CUnKnownAction::CUnKnownAction(CSWFObject* parent, unsigned char style)
    : TFieldAction(parent, style), m_Data(std::make_unique<CDumpItem>(parent, kAnyStyle))
{
}

void CUnKnownAction::SetData(const CDumpItem* data)
{
    Model::InstallCopy(m_Data, data, m_Parent, m_ItemStyle);
}
