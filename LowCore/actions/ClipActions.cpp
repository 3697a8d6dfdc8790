/*
 * Reads, writes, copies and describes the clip actions of a placed sprite. The data is a reserved
 * 16-bit word, an event word giving the union of all events, and a list of records. Each record
 * holds an event word, a key code when key-press is set, and an action script, and the list is
 * closed by a record with no events. CClipEventFlagsItem keeps the events twice, as 19 booleans
 * and as the packed m_Flags; ApplyFlags and ApplyEvents move values between the two forms, and
 * writing and copying start from the booleans. Each record body is length-prefixed and parsed from
 * its own sub-stream.
 */
#include "LowCore/actions/ClipActions.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/Counted.h"

namespace {

// Bits 0 to 18, one per event; masking with it drops the reserved upper bits of a 4-byte word.
constexpr std::uint32_t kEventBits = 0x7FFFF;

// The Get* reads return no status, so a read's success is judged afterwards from the stream's
// deficit.
bool NoShortfall(const CSWFStream* s) { return s->GetDeficit() >= 0; }

} // namespace

// Clip event flags

template <class F>
void CClipEventFlagsItem::ForEachEvent(F&& f)
{
    // The array index is the bit number, so this order must match the bit comments in the header
    // and the names table in Describe.
    bool* const events[] = {
        &m_ClipEventLoad, &m_ClipEventEnterFrame, &m_ClipEventUnload, &m_ClipEventMouseMove,
        &m_ClipEventMouseDown, &m_ClipEventMouseUp, &m_ClipEventKeyDown, &m_ClipEventKeyUp,
        &m_ClipEventData, &m_ClipEventInitialize, &m_ClipEventPress, &m_ClipEventRelease,
        &m_ClipEventReleaseOutside, &m_ClipEventRollOver, &m_ClipEventRollOut, &m_ClipEventDragOver,
        &m_ClipEventDragOut, &m_ClipEventKeyPress, &m_ClipEventConstruct};
    // 19 is the length of the array above; a new event needs both changed together.
    for (unsigned bit = 0; bit < 19; ++bit)
        f(bit, *events[bit]);
}

// Built from the booleans, not from m_Flags, so it reflects edits made to the members directly.
std::uint32_t CClipEventFlagsItem::PackedFlags() const
{
    std::uint32_t flags = 0;
    // The callback only reads each flag, so casting away const here changes nothing.
    const_cast<CClipEventFlagsItem*>(this)->ForEachEvent([&](unsigned bit, bool& event) {
        if (event)
            flags |= 1u << bit;
    });
    return flags;
}

void CClipEventFlagsItem::ApplyEvents()
{
    // Example: an m_Flags of 0x22 sets enterFrame (bit 1) and mouseUp (bit 5) and clears every
    // other event.
    ForEachEvent([&](unsigned bit, bool& event) { event = (m_Flags >> bit) & 1; });
}

// Example: 0x80001 is masked to 0x1, so only load is set and bit 19 is dropped.
void CClipEventFlagsItem::SetFlags32(std::uint32_t flags)
{
    // Syncs m_Flags with the booleans first, so the unchanged-value test compares against what the
    // members really hold.
    ApplyFlags();
    if ((flags & kEventBits) == m_Flags)
        return;
    m_Flags = flags & kEventBits;
    ApplyEvents();
}

// Example: with construct set and load clear, a word of 0x0001 differs in its low 16 bits, so
// m_Flags becomes 0x1 and construct is cleared.
void CClipEventFlagsItem::SetFlags16(std::uint16_t flags)
{
    ApplyFlags();
    // Only the low 16 bits are compared, so an equal word returns early and leaves events 16 to 18
    // as they were.
    if (flags == (m_Flags & 0xFFFF))
        return;
    m_Flags = flags;
    ApplyEvents();
}

bool CClipEventFlagsItem::UsesLongForm() const
{
    return Model::SWFVersionOf(this) > 5;
}

// m_Reserved is cleared first so a 2-byte read does not keep bits from an earlier 4-byte read.
bool CClipEventFlagsItem::ReadSWF(CSWFStream* s)
{
    std::uint32_t word = 0;
    m_Reserved = 0;
    if (UsesLongForm()) {
        word = s->GetU32();
        // The 13 bits above the 19 event bits.
        m_Reserved = word >> 19;
        if (m_Reserved)
            Report(kReserved, static_cast<int>(m_Reserved), 3);
    } else {
        word = s->GetU16();
    }
    m_Flags = word & kEventBits;
    ApplyEvents();
    // The events are applied even on a short read; only the result reports it.
    return NoShortfall(s);
}

bool CClipEventFlagsItem::WriteSWF(CSWFStream* s)
{
    // Packs the booleans so direct edits to them are what gets written.
    ApplyFlags();
    if (UsesLongForm()) {
        // A 4-byte word leaves 32 - 19 = 13 bits for m_Reserved; a value of 0x2000 or more cannot
        // fit.
        if (m_Reserved >> 13) {
            Report(kItemWriteFailed, static_cast<int>(m_Reserved), 4, "%s", "reserved event bits wider than their field");
            return false;
        }
        return s->WriteU32(m_Flags | (m_Reserved << 19));
    }
    // Example: construct (bit 18) set in a version-5 movie makes m_Flags >> 16 non-zero, so the
    // write is refused.
    if ((m_Flags >> 16) || m_Reserved) {
        Report(kItemWriteFailed, static_cast<int>(m_Flags), 4, "%s",
               "events of version 6 and later do not fit the 2-byte event word");
        return false;
    }
    return s->WriteU16(static_cast<std::uint16_t>(m_Flags));
}

void CClipEventFlagsItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        // SetFlags32 sets both m_Flags and the booleans of the copy in one step.
        c->SetFlags32(PackedFlags());
        c->m_Reserved = m_Reserved;
    }
}

void CClipEventFlagsItem::Describe(CObjectDescriber& d) const
{
    // Same bit order as the array in ForEachEvent.
    static const char* const names[] = {
        "load", "enterFrame", "unload", "mouseMove", "mouseDown", "mouseUp", "keyDown", "keyUp", "data",
        "initialize", "press", "release", "releaseOutside", "rollOver", "rollOut", "dragOver", "dragOut",
        "keyPress", "construct"};
    const std::uint32_t flags = PackedFlags();
    std::string events;
    for (unsigned bit = 0; bit < 19; ++bit)
        if ((flags >> bit) & 1)
            events += (events.empty() ? "" : " ") + std::string(names[bit]);
    d.Text("events", events);
    if (m_Reserved)
        d.Field("reserved", static_cast<std::int64_t>(m_Reserved));
}

// Clip action record

CClipActionsRecordItem::CClipActionsRecordItem(CSWFObject* parent, unsigned char style)
    : CSWFItem(parent, style),
      m_EventFlags(std::make_unique<CClipEventFlagsItem>(parent, kAnyStyle)),
      m_Actions(std::make_unique<CActionsItem>(parent, kAnyStyle))
{
}

// Reads one record: the event word, then a 32-bit body size, then the body.
bool CClipActionsRecordItem::ReadSWF(CSWFStream* s)
{
    if (!m_EventFlags->ReadSWF(s))
        return false;
    // A record with no events closes the list and has no size or body.
    if (IsEmpty())
        return true;
    std::uint32_t size = 0;
    if (!s->ReadU32(&size))
        return false;
    // A zero size means no key code and no script; this is accepted as a complete record.
    if (size == 0)
        return true;
    const long rest = s->GetDataRest();
    // A negative rest is treated as 0 so the comparison below stays unsigned.
    const std::uint64_t available = rest > 0 ? static_cast<std::uint64_t>(rest) : 0;
    // Example: size 10 with 6 bytes left cuts size to 6, parses those 6, and still returns false.
    const bool cut = size > available;
    if (cut) {
        Report(kNoData, static_cast<int>(available), 4, "action record size %u runs past the data; %s", size,
               Str::Counted(available, "byte remains", "bytes remain").c_str());
        size = static_cast<std::uint32_t>(available);
    }
    // The body is parsed from its own stream over exactly size bytes, so the script cannot read
    // into the next record.
    CSWFStream body;
    body.m_Sink = s->m_Sink;
    body.Assign(s->GetData() + s->GetPosition(), size);
    // The outer stream moves past the whole declared body, however much of it the parse uses.
    s->SetPosition(s->GetPosition() + size);
    bool ok = true;
    // The key code is present only for key-press records, and it comes before the script.
    if (m_EventFlags->m_ClipEventKeyPress)
        ok = body.ReadU8(&m_KeyCode);
    // The script must parse and end with its End action.
    ok = ok && m_Actions->ReadSWF(&body) && m_Actions->HasEndAction();
    const long left = body.GetDataRest();
    // Bytes left in the body after the script make the record fail.
    if (ok && left != 0) {
        Report(kLeftOver, static_cast<int>(left), 3);
        ok = false;
    }
    // A cut record fails even when its parse succeeded.
    return ok && !cut;
}

// Mirrors ReadSWF: an empty record writes only its event word, which closes the list.
bool CClipActionsRecordItem::WriteSWF(CSWFStream* s)
{
    if (!m_EventFlags->WriteSWF(s))
        return false;
    if (IsEmpty())
        return true;
    // The body goes to a separate stream first so its size is known before the size field is
    // written.
    CSWFStream body;
    body.m_Sink = s->m_Sink;
    if (m_EventFlags->m_ClipEventKeyPress && !body.WriteU8(m_KeyCode))
        return false;
    if (!m_Actions->WriteSWF(&body))
        return false;
    return s->WriteU32(static_cast<std::uint32_t>(body.GetSize())) && s->WriteBuf(body.GetData(), body.GetSize());
}

// Clearing the events makes IsEmpty true, so the record is then written as a list terminator.
void CClipActionsRecordItem::SetEmpty()
{
    m_EventFlags->SetEmpty();
    m_Actions->SetEmpty();
}

void CClipActionsRecordItem::SetEventFlags(const CClipEventFlagsItem* flags) { Model::InstallCopy(m_EventFlags, flags, m_Parent, m_ItemStyle); }
void CClipActionsRecordItem::SetActions(const CActionsItem* actions) { Model::InstallCopy(m_Actions, actions, m_Parent, m_ItemStyle); }

// The copy gets the key code and its parts through the setters, with the copy's parent and style.
void CClipActionsRecordItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->m_KeyCode = m_KeyCode;
        c->SetEventFlags(m_EventFlags.get());
        c->SetActions(m_Actions.get());
    }
}

// The key code is listed only when key-press is set, because only then is it read or written.
void CClipActionsRecordItem::Describe(CObjectDescriber& d) const
{
    d.Child("event flags", m_EventFlags.get());
    if (m_EventFlags->m_ClipEventKeyPress)
        d.Field("key code", static_cast<std::int64_t>(m_KeyCode));
    d.Child("actions", m_Actions.get());
}

// Records

CClipActionsRecordsItem::CClipActionsRecordsItem(CSWFObject* parent, unsigned char style)
    : CSWFItemsUnCountable(parent, style)
{
    // List items default to the record class.
    m_DefaultClassID = ID_CClipActionsRecordItem;
}

// Records any record failure in a flag that stays set until the next ReadSWF.
bool CClipActionsRecordsItem::ItemReadSWF(CSWFStream* s, CSWFItem* item)
{
    const bool ok = CSWFItems::ItemReadSWF(s, item);
    // Once set, the flag stays true for the rest of the list.
    m_RecordFailed = m_RecordFailed || !ok;
    return ok;
}

// The flag is reset per read; the base class's own result is not used.
bool CClipActionsRecordsItem::ReadSWF(CSWFStream* s)
{
    m_RecordFailed = false;
    // Records that were read stay in the list even when one of them failed.
    CSWFItemsUnCountable::ReadSWF(s);
    return !m_RecordFailed && NoShortfall(s);
}

// Clip actions

CClipActionsItem::CClipActionsItem(CSWFObject* parent, unsigned char style)
    : CSWFItem(parent, style),
      m_AllEventFlags(std::make_unique<CClipEventFlagsItem>(parent, kAnyStyle)),
      m_ClipActionsRecords(std::make_unique<CClipActionsRecordsItem>(parent, kAnyStyle))
{
}

// Order: 2 reserved bytes, the union event word, then the records. Each step stops the read on
// failure.
bool CClipActionsItem::ReadSWF(CSWFStream* s)
{
    if (!s->ReadU16(&m_Reserved))
        return false;
    if (m_Reserved)
        Report(kReserved, m_Reserved, 2);
    if (!m_AllEventFlags->ReadSWF(s))
        return false;
    return m_ClipActionsRecords->ReadSWF(s);
}

// Same order as ReadSWF. m_AllEventFlags is written as stored and is not rebuilt from the records.
bool CClipActionsItem::WriteSWF(CSWFStream* s)
{
    return s->WriteU16(m_Reserved) && m_AllEventFlags->WriteSWF(s) && m_ClipActionsRecords->WriteSWF(s);
}

void CClipActionsItem::SetAllEventFlags(const CClipEventFlagsItem* flags) { Model::InstallCopy(m_AllEventFlags, flags, m_Parent, m_ItemStyle); }

void CClipActionsItem::SetClipActionsRecords(const CClipActionsRecordsItem* records)
{
    Model::InstallCopy(m_ClipActionsRecords, records, m_Parent, m_ItemStyle);
}

void CClipActionsItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->m_Reserved = m_Reserved;
        c->SetAllEventFlags(m_AllEventFlags.get());
        c->SetClipActionsRecords(m_ClipActionsRecords.get());
    }
}

// The reserved word is listed only when non-zero.
void CClipActionsItem::Describe(CObjectDescriber& d) const
{
    if (m_Reserved)
        d.Field("reserved", static_cast<std::int64_t>(m_Reserved));
    d.Child("all event flags", m_AllEventFlags.get());
    d.Child("records", m_ClipActionsRecords.get());
}
