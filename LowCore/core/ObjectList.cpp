/*
 * Holds the pointer list that item containers use, and reads and writes item sequences from a
 * stream. CObjectList deletes the objects it drops only when it owns them, and CSWFItems always
 * builds its list as owning, creating each item through NewInstance with the container's parent
 * and item style. Reading clears the list, then reads either until a terminator item
 * (CSWFItemsUnCountable) or a count followed by that many items (CSWFItemsCountable); the byte,
 * word and byte-or-word classes read and write the count field itself. Writing mirrors this order.
 */
#include "LowCore/core/ObjectList.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/ModelSupport.h"
#include "LowCore/core/ObjectFactory.h"
#include "LowCore/core/SWFStream.h"

#include <algorithm>

CSWFObject* CObjectList::GetItem(int index) const
{
    if (index < 0 || index >= GetSize())
        return nullptr;
    return m_Entries[static_cast<size_t>(index)];
}

int CObjectList::AddObject(CSWFObject* object)
{
    // Unlike InsertObject, this accepts null and returns the new entry's index.
    m_Entries.push_back(object);
    return GetSize() - 1;
}

bool CObjectList::InsertObject(int index, CSWFObject* object)
{
    // An index equal to the size appends.
    if (index < 0 || index > GetSize() || object == nullptr)
        return false;
    m_Entries.insert(m_Entries.begin() + index, object);
    return true;
}

bool CObjectList::DeleteObject(int index)
{
    if (index < 0 || index >= GetSize())
        return false;
    CSWFObject* object = m_Entries[static_cast<size_t>(index)];
    m_Entries.erase(m_Entries.begin() + index);
    // The entry is erased before its object is dropped, and the object is deleted only when the
    // list owns it.
    Drop(object);
    return true;
}

void CObjectList::SetItem(int index, CSWFObject* object)
{
    if (index < 0 || index >= GetSize())
        return;
    CSWFObject*& slot = m_Entries[static_cast<size_t>(index)];
    // Storing the pointer already in the slot must return early, or Drop would delete the object
    // being stored.
    if (slot == object)
        return;
    Drop(slot);
    slot = object;
}

int CObjectList::IndexOf(const CSWFObject* object) const
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i] == object)
            return static_cast<int>(i);
    return -1;
}

void CObjectList::SetSize(int n)
{
    if (n < 0)
        return;
    // Shrinking drops trailing entries from the back; growing pads with null slots.
    while (m_Entries.size() > static_cast<size_t>(n)) {
        Drop(m_Entries.back());
        m_Entries.pop_back();
    }
    m_Entries.resize(static_cast<size_t>(n), nullptr);
}

bool CObjectList::ClearList()
{
    SetSize(0);
    return true;
}

void CObjectList::SetItemsStyle(unsigned char style)
{
    for (CSWFObject* object : m_Entries)
        if (object)
            object->SetItemStyle(style);
}

void CObjectList::MakeRoomWhileReading(std::uint64_t consumed, std::uint64_t remaining)
{
    // Short lists grow as a vector does; their spare room costs nothing.
    constexpr std::size_t kEstimatedFrom = 1024;
    const std::size_t n = m_Entries.size();
    // Estimates only when the vector is full, holds at least 1024 entries and has consumed input;
    // otherwise push_back's own growth is left alone.
    if (n < m_Entries.capacity() || n < kEstimatedFrom || consumed == 0)
        return;
    // Projects items still to come as items so far times remaining bytes per consumed byte. With
    // 2048 items, 100000 bytes consumed and 50000 left, the promise is 1024, padded to 1040. The
    // estimate is then 3088, which beats 2048 + 256 = 2304.
    const double promised = static_cast<double>(n) * static_cast<double>(remaining) / static_cast<double>(consumed);
    // A little over the promise, so that a list whose records keep their size does not
    // grow once more for its last few.
    const std::size_t estimate = n + static_cast<std::size_t>(std::min(promised * (1.0 + 1.0 / 64), static_cast<double>(n)));
    // The promise is capped at n, so one reserve at most doubles the list, and it always grows by
    // at least an eighth.
    m_Entries.reserve(std::max(estimate, n + n / 8));
}

void CObjectList::Drop(CSWFObject* object) const
{
    if (m_Owns)
        delete object;
}

CSWFItems::CSWFItems(CSWFObject* parent, unsigned char style)
    : CSWFItem(parent, style), m_Items(std::make_unique<CObjectList>(true))
{
}

bool CSWFItems::CreateItem(SWFItemPtr& out, int id)
{
    // Items are created under the container's document (m_Parent), not under the container itself.
    SWFObjectPtr object = NewInstance(id, m_Parent, m_ItemStyle);
    if (!object) {
        Report(kCannotCreate, id, 5);
        out.reset();
        return false;
    }
    // Ownership moves from the object pointer into `out` as an item.
    out.reset(static_cast<CSWFItem*>(object.release()));
    return true;
}

bool CSWFItems::ItemReadSWF(CSWFStream* s, CSWFItem* item)
{
    // The container's style is pushed to each item before every read and write.
    item->SetItemStyle(m_ItemStyle);
    if (!item->ReadSWF(s)) {
        // Records that some item failed without stopping the caller; each ReadSWF clears it first.
        m_ItemReadFailed = true;
        item->Report(kItemReadFailed, 0, 4);
        return false;
    }
    return true;
}

bool CSWFItems::ItemWriteSWF(CSWFStream* s, CSWFItem* item)
{
    item->SetItemStyle(m_ItemStyle);
    if (!item->WriteSWF(s)) {
        item->Report(kItemWriteFailed, 0, 4);
        return false;
    }
    return true;
}

bool CSWFItems::GetSWFItem(CSWFStream* s, SWFItemPtr& out, int id)
{
    if (!CreateItem(out, id))
        return false;
    // When reading fails, `out` still holds the item, which callers tell apart from a creation
    // failure, where `out` is null.
    return ItemReadSWF(s, out.get());
}

bool CSWFItems::PostSWFItem(CSWFStream* s, CSWFItem* item)
{
    return ItemWriteSWF(s, item);
}

// The argument is ignored; the default class id is always used.
CSWFItem* CSWFItems::Add(int)
{
    SWFItemPtr item;
    if (!CreateItem(item, m_DefaultClassID))
        return nullptr;
    CSWFItem* raw = item.get();
    // The raw pointer is taken before the move, since Append takes ownership.
    Append(std::move(item));
    return raw;
}

void CSWFItems::KeepReadItem(SWFItemPtr item, std::uint64_t consumed, std::uint64_t remaining)
{
    // Room is reserved before the append, so the projection sees the list as it was when full.
    m_Items->MakeRoomWhileReading(consumed, remaining);
    Append(std::move(item));
}

void CSWFItems::SetItemStyle(unsigned char style)
{
    CSWFItem::SetItemStyle(style);
    m_Items->SetItemsStyle(style);
}

void CSWFItems::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (out.get() == this)
        return;
    CSWFItem::MakeCopy(parent, style, out);
    auto* copy = static_cast<CSWFItems*>(out.get());
    if (copy == nullptr)
        return;
    copy->m_DefaultClassID = m_DefaultClassID;
    // The fresh copy's list is cleared, then each item is copied under the copy's parent and
    // style. Null entries and items that fail to copy are skipped, so the copy can end up shorter.
    copy->m_Items->ClearList();
    for (int i = 0; i < GetSize(); ++i) {
        const CSWFItem* item = GetItem(i);
        if (item == nullptr)
            continue;
        SWFObjectPtr itemCopy;
        item->MakeCopy(copy->m_Parent, copy->m_ItemStyle, itemCopy);
        if (itemCopy)
            copy->m_Items->AddObject(itemCopy.release());
    }
}

bool CSWFItemsUnCountable::IsLastItem(const CSWFItem* item) const
{
    // An empty item is the terminator of an uncounted sequence.
    return item != nullptr && item->IsEmpty();
}

void CSWFItemsUnCountable::SetLastItem(const CSWFItem* item)
{
    // Passing the stored terminator changes nothing, and null clears it. Otherwise a deep copy
    // replaces it, which leaves it null if the copy fails.
    if (item == m_LastItem.get())
        return;
    if (item == nullptr) {
        m_LastItem.reset();
        return;
    }
    m_LastItem = item->Copy<CSWFItem>(m_Parent, m_ItemStyle);
}

void CSWFItemsUnCountable::SetItemStyle(unsigned char style)
{
    CSWFItems::SetItemStyle(style);
    if (m_LastItem)
        m_LastItem->SetItemStyle(style);
}

void CSWFItemsUnCountable::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (out.get() == this)
        return;
    CSWFItems::MakeCopy(parent, style, out);
    // The terminator is copied again, under the copy's own parent and style.
    if (auto* copy = static_cast<CSWFItemsUnCountable*>(out.get()))
        copy->SetLastItem(m_LastItem.get());
}

bool CSWFItemsUnCountable::ReadSWF(CSWFStream* s)
{
    CSWFMessageSink* sink = GetSink();
    // The sink's depth rises on entry and falls on each return path.
    if (sink)
        ++sink->m_Depth;
    m_Items->ClearList();
    m_ItemReadFailed = false;
    // The start position lets each kept item report how many bytes the sequence has consumed so
    // far.
    const unsigned long start = s->GetPosition();
    for (;;) {
        if (sink)
            sink->OnItem();
        if (!CheckDataLow(this, s))
            break;
        const unsigned long before = s->GetPosition();
        const unsigned char beforeBit = s->GetBit();
        SWFItemPtr item;
        const bool ok = GetSWFItem(s, item, m_DefaultClassID);
        // A failed read that still produced an item keeps that item and goes on reading.
        if (!ok && !item) {
            // Nothing could be made or located: the sequence ends here.
            Report(kListStopped, 0, 1);
            break;
        }
        // The terminator is held apart from the list, and reading stops there.
        if (IsLastItem(item.get())) {
            m_LastItem = std::move(item);
            if (sink)
                --sink->m_Depth;
            return true;
        }
        // An item that took nothing would be read again and again.
        if (s->GetPosition() == before && s->GetBit() == beforeBit && s->GetDataRest() >= 0) {
            Report(kListStopped, 0, 1);
            break;
        }
        // A short stream's negative rest counts as nothing left.
        const long remaining = std::max(s->GetDataRest(), 0L);
        KeepReadItem(std::move(item), s->GetPosition() - start, static_cast<std::uint64_t>(remaining));
    }
    // Without a read terminator, an empty default item stands in, so WriteSWF still closes the
    // sequence. It is null if it cannot be made, and reading still succeeds.
    SWFItemPtr last;
    if (CreateItem(last, m_DefaultClassID))
        last->SetEmpty();
    m_LastItem = std::move(last);
    if (sink)
        --sink->m_Depth;
    return true;
}

bool CSWFItemsUnCountable::PostLastItem(CSWFStream* s)
{
    // Writes the kept terminator, or else a freshly made empty item.
    if (m_LastItem)
        return PostSWFItem(s, m_LastItem.get());
    SWFItemPtr last;
    if (!CreateItem(last, m_DefaultClassID))
        return false;
    last->SetEmpty();
    return PostSWFItem(s, last.get());
}

bool CSWFItemsUnCountable::WriteSWF(CSWFStream* s)
{
    bool ok = true;
    // Stops at the first failing item, and writes the terminator only if every item succeeded.
    for (int i = 0; i < GetSize() && ok; ++i)
        ok = PostSWFItem(s, GetItem(i));
    return ok && PostLastItem(s);
}

bool CSWFItemsCountable::ReadSWF(CSWFStream* s)
{
    CSWFMessageSink* sink = GetSink();
    if (sink)
        ++sink->m_Depth;
    m_Items->ClearList();
    m_ItemReadFailed = false;
    unsigned long count = 0;
    bool result = GetSWFItemsCount(s, count);
    // Reads until the list holds `count` items. An item that fails to read is still appended. A
    // creation failure stops the loop but keeps the result true; running short makes it false.
    while (result && static_cast<unsigned long>(GetSize()) < count) {
        if (sink)
            sink->OnItem();
        if (!CheckDataLow(this, s)) {
            result = false;
            break;
        }
        SWFItemPtr item;
        const bool ok = GetSWFItem(s, item, m_DefaultClassID);
        if (!ok && !item)
            break;
        Append(std::move(item));
    }
    if (sink)
        --sink->m_Depth;
    return result;
}

bool CSWFItemsCountable::WriteSWF(CSWFStream* s)
{
    // The count comes from the current size and is written before any item.
    if (!SetSWFItemsCount(s, static_cast<unsigned long>(GetSize())))
        return false;
    for (int i = 0; i < GetSize(); ++i)
        if (!PostSWFItem(s, GetItem(i)))
            return false;
    return true;
}

void CSWFItemsDefineCountable::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (out.get() == this)
        return;
    CSWFItemsCountable::MakeCopy(parent, style, out);
    if (auto* copy = static_cast<CSWFItemsDefineCountable*>(out.get()))
        copy->m_Count = static_cast<std::uint32_t>(copy->GetSize());
}

bool CSWFItemsByteCount::ReadSWFItemsCount(CSWFStream* s, unsigned long& count)
{
    std::uint8_t b;
    if (!s->ReadU8(&b)) {
        count = 0;
        return false;
    }
    count = b;
    return true;
}

bool CSWFItemsByteCount::WriteSWFItemsCount(CSWFStream* s, unsigned long count)
{
    // Counts above 255 are refused rather than cut to a byte.
    if (count > 0xFF) {
        Report(kItemWriteFailed, static_cast<int>(count), 4, "%s", "count too large for its field");
        return false;
    }
    return s->WriteU8(static_cast<std::uint8_t>(count));
}

bool CSWFItemsWordCount::ReadSWFItemsCount(CSWFStream* s, unsigned long& count)
{
    std::uint16_t w;
    if (!s->ReadU16(&w)) {
        count = 0;
        return false;
    }
    count = w;
    return true;
}

bool CSWFItemsWordCount::WriteSWFItemsCount(CSWFStream* s, unsigned long count)
{
    if (count > 0xFFFF) {
        Report(kItemWriteFailed, static_cast<int>(count), 4, "%s", "count too large for its field");
        return false;
    }
    return s->WriteU16(static_cast<std::uint16_t>(count));
}

bool CSWFItemsByteWordCount::ReadSWFItemsCount(CSWFStream* s, unsigned long& count)
{
    std::uint8_t b;
    if (!s->ReadU8(&b)) {
        count = 0;
        // An unreadable byte gives count 0 yet succeeds, unlike the byte and word count classes.
        return true;
    }
    count = b;
    // 0xFF escapes to a 16-bit count, except under style 1, where it means 255.
    if (b == 0xFF && m_ItemStyle != 1)
        return CSWFItemsWordCount::ReadSWFItemsCount(s, count);
    return true;
}

bool CSWFItemsByteWordCount::WriteSWFItemsCount(CSWFStream* s, unsigned long count)
{
    // Counts below 255 take one byte. Otherwise 255 itself needs the escape, since a lone 0xFF
    // would read as one: 254 becomes FE, while 255 and 300 become FF and then a word. Under style
    // 1, 255 is written as FF and 256 is refused.
    if (m_ItemStyle == 1 || count < 0xFF) {
        if (count > 0xFF) {
            Report(kItemWriteFailed, static_cast<int>(count), 4, "%s", "count too large for its field");
            return false;
        }
        return s->WriteU8(static_cast<std::uint8_t>(count));
    }
    return s->WriteU8(0xFF) && CSWFItemsWordCount::WriteSWFItemsCount(s, count);
}

void CSWFItems::Describe(CObjectDescriber& d) const
{
    // Children are named by index: "[0]", "[1]" and so on.
    for (int i = 0; i < GetSize(); ++i)
        d.Child(("[" + std::to_string(i) + "]").c_str(), GetItem(i));
}

void CSWFItemsUnCountable::Describe(CObjectDescriber& d) const
{
    CSWFItems::Describe(d);
    // The terminator is described after the items, under its own name.
    if (m_LastItem)
        d.Child("terminator", m_LastItem.get());
}
