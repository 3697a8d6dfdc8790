/*
 * Reads and writes a button's condition records, each of which is two bytes of transition flags
 * and key code followed by a script. CButtonCondActionsItem walks the 16-bit offsets that precede
 * each record, bounding each record's read by its offset where that offset is usable. It sets
 * m_Unfaithful for anything that writing would not reproduce, and ReadSWF returns that verdict.
 * For writing, each non-empty record is first written into its own stream so that its length gives
 * the offset, and LastRecordIndex picks the record that gets 0.
 */
#include "LowCore/actions/ButtonConditions.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFStream.h"

namespace {

// A negative deficit is taken as the stream having run short.
bool NoShortfall(const CSWFStream* s) { return s->GetDeficit() >= 0; }

} // namespace

CButtonCondActionItem::CButtonCondActionItem(CSWFObject* parent, unsigned char style)
    : CSWFItem(parent, style), m_Actions(std::make_unique<CActionsItem>(parent, kAnyStyle))
{
}

bool CButtonCondActionItem::IsEmpty() const
{
    // Empty means a key of 0 and all nine transition flags false. Such a record is read without a
    // script and skipped on writing.
    return m_CondKeyPress == 0 && !m_CondOverDownToIdle && !m_CondIdleToOverDown && !m_CondOutDownToIdle
        && !m_CondOutDownToOverDown && !m_CondOverDownToOutDown && !m_CondOverDownToOverUp
        && !m_CondOverUpToOverDown && !m_CondOverUpToIdle && !m_CondIdleToOverUp;
}

void CButtonCondActionItem::SetEmpty()
{
    // Only the conditions are cleared, and m_Actions is left as it is.
    m_CondKeyPress = 0;
    m_CondOverDownToIdle = m_CondIdleToOverDown = m_CondOutDownToIdle = m_CondOutDownToOverDown = false;
    m_CondOverDownToOutDown = m_CondOverDownToOverUp = m_CondOverUpToOverDown = false;
    m_CondOverUpToIdle = m_CondIdleToOverUp = false;
}

bool CButtonCondActionItem::ReadSWF(CSWFStream* s)
{
    bool* const first[] = {&m_CondIdleToOverDown, &m_CondOutDownToIdle, &m_CondOutDownToOverDown,
                           &m_CondOverDownToOutDown, &m_CondOverDownToOverUp, &m_CondOverUpToOverDown,
                           &m_CondOverUpToIdle, &m_CondIdleToOverUp};
    unsigned long bits = 0;
    if (!s->ReadBits(&bits, 8))
        return false;
    for (int i = 0; i < 8; ++i)
        *first[i] = (bits >> (7 - i)) & 1;
    if (!s->ReadBits(&bits, 8))
        return false;
    // The second byte holds the key in its top 7 bits and OverDownToIdle in bit 0, so 0x0B gives
    // key 5 with OverDownToIdle set.
    m_CondKeyPress = static_cast<std::uint8_t>(bits >> 1);
    m_CondOverDownToIdle = bits & 1;
    // An empty record has no script after its two bytes, so m_Actions stays as constructed.
    if (IsEmpty())
        return true;
    // The read fails if the script's framing failed, if the script lacked its End, or if the
    // stream ran short.
    return m_Actions->ReadSWF(s) && m_Actions->HasEndAction() && NoShortfall(s);
}

bool CButtonCondActionItem::WriteSWF(CSWFStream* s)
{
    if (m_CondKeyPress > 0x7F) {
        Report(kItemWriteFailed, m_CondKeyPress, 4, "%s", "key code wider than 7 bits");
        return false;
    }
    const bool flags[] = {m_CondIdleToOverDown, m_CondOutDownToIdle, m_CondOutDownToOverDown,
                          m_CondOverDownToOutDown, m_CondOverDownToOverUp, m_CondOverUpToOverDown,
                          m_CondOverUpToIdle, m_CondIdleToOverUp};
    unsigned long first = 0;
    for (bool flag : flags)
        first = (first << 1) | (flag ? 1 : 0);
    const unsigned long second = (static_cast<unsigned long>(m_CondKeyPress) << 1) | (m_CondOverDownToIdle ? 1 : 0);
    return s->WriteBits(first, 8) && s->WriteBits(second, 8) && m_Actions->WriteSWF(s);
}

void CButtonCondActionItem::SetActions(const CActionsItem* actions) { Model::InstallCopy(m_Actions, actions, m_Parent, m_ItemStyle); }

void CButtonCondActionItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    auto* c = CopyAs<CSWFItem>(this, parent, style, out);
    // The copy of an empty record keeps its defaults, including its freshly built script.
    if (c == nullptr || IsEmpty())
        return;
    c->m_CondKeyPress = m_CondKeyPress;
    c->m_CondOverDownToIdle = m_CondOverDownToIdle;
    c->m_CondIdleToOverDown = m_CondIdleToOverDown;
    c->m_CondOutDownToIdle = m_CondOutDownToIdle;
    c->m_CondOutDownToOverDown = m_CondOutDownToOverDown;
    c->m_CondOverDownToOutDown = m_CondOverDownToOutDown;
    c->m_CondOverDownToOverUp = m_CondOverDownToOverUp;
    c->m_CondOverUpToOverDown = m_CondOverUpToOverDown;
    c->m_CondOverUpToIdle = m_CondOverUpToIdle;
    c->m_CondIdleToOverUp = m_CondIdleToOverUp;
    c->SetActions(m_Actions.get());
}

void CButtonCondActionItem::Describe(CObjectDescriber& d) const
{
    // Only the transitions that are set are described, in this order, and the key is described
    // only when it is nonzero.
    const std::pair<const char*, bool> conditions[] = {
        {"idle to over up", m_CondIdleToOverUp}, {"over up to idle", m_CondOverUpToIdle},
        {"over up to over down", m_CondOverUpToOverDown}, {"over down to over up", m_CondOverDownToOverUp},
        {"over down to out down", m_CondOverDownToOutDown}, {"out down to over down", m_CondOutDownToOverDown},
        {"out down to idle", m_CondOutDownToIdle}, {"idle to over down", m_CondIdleToOverDown},
        {"over down to idle", m_CondOverDownToIdle}};
    for (const auto& [name, value] : conditions)
        if (value)
            d.Field(name, true);
    if (m_CondKeyPress)
        d.Field("key", static_cast<std::int64_t>(m_CondKeyPress));
    d.Child("actions", m_Actions.get());
}

CButtonCondActionsItem::CButtonCondActionsItem(CSWFObject* parent, unsigned char style)
    : CSWFItemsUnCountable(parent, style)
{
    m_DefaultClassID = ID_CButtonCondActionItem;
}

bool CButtonCondActionsItem::GetSWFItem(CSWFStream* s, SWFItemPtr& out, int id)
{
    out.reset();
    const long rest = s->GetDataRest();
    // Data used up exactly ends the list with a null item and success, while a shortfall fails.
    if (rest <= 0)
        return rest == 0;
    const unsigned long start = s->GetPosition();
    if (!CreateItem(out, id))
        return false;
    std::uint16_t offset = 0;
    if (!s->ReadU16(&offset)) {
        m_Unfaithful = true;
        return false;
    }
    // The script of a record ends where the next record starts, however far its
    // records' lengths run; the last one's at the end of the data, however early its
    // End comes, since the player reads no record after it.
    const std::uint64_t next = offset == 0 ? s->GetSize() : std::uint64_t{start} + offset;
    bool ok = true;
    bool offsetHolds = false;
    // An offset from 1 to 3 cannot even cover the offset field and the two condition bytes, so
    // such a record and one running past the data are read unbounded.
    if ((offset == 0 || offset >= 4) && next <= s->GetSize()) {
        CSWFStream record;
        // The sub-stream shares the sink, so reports from inside the record reach the same place.
        record.m_Sink = s->m_Sink;
        record.Assign(s->GetData() + s->GetPosition(), static_cast<unsigned long>(next - s->GetPosition()));
        ok = ItemReadSWF(&record, out.get());
        // The next record starts at the offset, however much or little the script consumed.
        s->SetPosition(static_cast<unsigned long>(next));
        // Only the last record ends with the data.
        offsetHolds = record.GetDataRest() == 0 && (offset == 0) == (s->GetDataRest() == 0);
    } else {
        // The script reads as far as its own records go.
        ok = ItemReadSWF(s, out.get());
        // The offsets are rebuilt on writing; they must say what the data says.
        offsetHolds = start + offset == s->GetPosition() && s->GetDataRest() != 0;
    }
    // An empty record also marks the list unfaithful, because writing would drop it.
    if (!ok || IsLastItem(out.get()) || !offsetHolds)
        m_Unfaithful = true;
    return ok;
}

bool CButtonCondActionsItem::ReadSWF(CSWFStream* s)
{
    // The base read's result is not used; the verdict comes from the flag and the stream.
    m_Unfaithful = false;
    CSWFItemsUnCountable::ReadSWF(s);
    return !m_Unfaithful && NoShortfall(s);
}

int CButtonCondActionsItem::LastRecordIndex() const
{
    // Takes the last record that is not null and not empty, or -1 if there is none.
    for (int i = GetSize() - 1; i >= 0; --i)
        if (GetItem(i) != nullptr && !GetItem(i)->IsEmpty())
            return i;
    return -1;
}

bool CButtonCondActionsItem::WriteRecord(CSWFStream* s, CSWFItem* item, bool last)
{
    // Null and empty records write nothing, including no offset.
    if (item == nullptr || item->IsEmpty())
        return true;
    CSWFStream record;
    record.m_Sink = s->m_Sink;
    if (!ItemWriteSWF(&record, item))
        return false;
    // The offset counts the 2-byte offset field itself, so a 40-byte record gets 42, and the last
    // record gets 0.
    const std::uint64_t offset = last ? 0 : std::uint64_t(record.GetSize()) + 2;
    if (offset > 0xFFFF) {
        item->Report(kItemWriteFailed, static_cast<int>(offset), 4, "%s", "condition record too long for its offset");
        return false;
    }
    return s->WriteU16(static_cast<std::uint16_t>(offset)) && s->WriteBuf(record.GetData(), record.GetSize());
}

bool CButtonCondActionsItem::PostSWFItem(CSWFStream* s, CSWFItem* item)
{
    const int last = LastRecordIndex();
    // The last record is identified by pointer, so the item must be the very record held in the
    // list.
    return WriteRecord(s, item, last >= 0 && GetItem(last) == item);
}

bool CButtonCondActionsItem::WriteSWF(CSWFStream* s)
{
    const int last = LastRecordIndex();
    for (int i = 0; i < GetSize(); ++i)
        if (!WriteRecord(s, GetItem(i), i == last))
            return false;
    return NoShortfall(s);
}
