#pragma once

#include "LowCore/core/LowCoreObject.h"
#include "LowCore/core/SmallObjectPool.h"

#include <vector>

// Ordered list of model objects. Whether it deletes the objects it drops is fixed
// at construction; an owning list takes ownership of what it is given.
class CObjectList {
public:
    explicit CObjectList(bool owns) : m_Owns(owns) {}
    CObjectList(const CObjectList&) = delete;
    CObjectList& operator=(const CObjectList&) = delete;
    virtual ~CObjectList() { ClearList(); }

    // A list sits beside every small object that holds one.
    static void* operator new(std::size_t size) { return SmallObject::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { SmallObject::Deallocate(p, size); }

    int GetSize() const { return static_cast<int>(m_Entries.size()); }
    CSWFObject* GetItem(int index) const;
    int AddObject(CSWFObject* object);
    bool InsertObject(int index, CSWFObject* object);
    bool DeleteObject(int index);
    void SetItem(int index, CSWFObject* object);
    int IndexOf(const CSWFObject* object) const;
    // New entries are null. An owning list deletes the objects of the entries it cuts
    // off, which would otherwise be lost to everyone.
    void SetSize(int n);
    bool ClearList();
    void SetItemsStyle(unsigned char style);
    // Makes room for the next entry of a list being read, which has taken `consumed`
    // bytes with `remaining` still to come: a full list grows to the count the bytes
    // so far promise for the rest (a long movie's tag list would otherwise keep up to
    // as much again in spare room as it holds), by an eighth at least and at most
    // doubling.
    void MakeRoomWhileReading(std::uint64_t consumed, std::uint64_t remaining);

private:
    // Deletes `object` when the list owns its objects.
    void Drop(CSWFObject* object) const;

    bool m_Owns;
    std::vector<CSWFObject*, SmallObject::Allocator<CSWFObject*>> m_Entries;
};

class CSWFStream;

// The items that read and write sequences of records. A concrete list chooses the
// class of its items and how the sequence is counted or closed.
class CSWFItems : public CSWFItem {
public:
    CSWFItems(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CSWFItems; }

    // Makes an item of class `id` under the list's document and style (0x8017 when it
    // cannot).
    virtual bool CreateItem(SWFItemPtr& out, int id);
    // Reads an item in the list's style (0x8018 when its read fails).
    virtual bool ItemReadSWF(CSWFStream* s, CSWFItem* item);
    // Writes an item in the list's style (0x8019 when its write fails).
    virtual bool ItemWriteSWF(CSWFStream* s, CSWFItem* item);
    // Makes and reads the next item. A false result with an item means the item was
    // made but read badly (it is kept); a false result without one means no item could
    // be made or located, which ends the sequence.
    virtual bool GetSWFItem(CSWFStream* s, SWFItemPtr& out, int id);
    // Writes one item; record lists wrap it in its record.
    virtual bool PostSWFItem(CSWFStream* s, CSWFItem* item);
    // Appends a new item for `code`; the base makes one of the default class. The
    // new item, or null when none could be made.
    virtual CSWFItem* Add(int code);
    // Keeps an item the read made, `consumed` bytes into the list with `remaining`
    // bytes after it; a list that hands its items on as it reads them takes it instead.
    virtual void KeepReadItem(SWFItemPtr item, std::uint64_t consumed, std::uint64_t remaining);

    void SetItemStyle(unsigned char style) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    bool IsEmpty() const override { return m_Items->GetSize() == 0; }
    void SetEmpty() override { m_Items->ClearList(); }

    int GetSize() const { return m_Items->GetSize(); }
    CSWFItem* GetItem(int index) const { return static_cast<CSWFItem*>(m_Items->GetItem(index)); }
    // Appends an item, taking ownership.
    void Append(SWFItemPtr item) { m_Items->AddObject(item.release()); }
    // Whether an item failed its read during the last read of the list. The sequence
    // itself still reads; an owner that must not rebuild a damaged body asks here.
    bool ItemReadFailed() const { return m_ItemReadFailed; }

    std::unique_ptr<CObjectList> m_Items;
    int m_DefaultClassID = ID_CSWFItem;

protected:
    bool m_ItemReadFailed = false;
};

// A sequence closed by a terminator record.
class CSWFItemsUnCountable : public CSWFItems {
public:
    using CSWFItems::CSWFItems;
    int GetClassID() const override { return ID_CSWFItemsUnCountable; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void SetItemStyle(unsigned char style) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    virtual CSWFItem* GetLastItem() const { return m_LastItem.get(); }
    // Stores a copy of `item` as the terminator; null removes it.
    virtual void SetLastItem(const CSWFItem* item);
    virtual bool IsLastItem(const CSWFItem* item) const;
    bool PostLastItem(CSWFStream* s);

protected:
    SWFItemPtr m_LastItem;
};

// A sequence of a known number of items.
class CSWFItemsCountable : public CSWFItems {
public:
    using CSWFItems::CSWFItems;
    int GetClassID() const override { return ID_CSWFItemsCountable; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    virtual bool GetSWFItemsCount(CSWFStream*, unsigned long& count) { count = 0; return true; }
    virtual bool SetSWFItemsCount(CSWFStream*, unsigned long) { return true; }
};

// Counted by the owner: it writes the count itself and sets it before each read.
class CSWFItemsDefineCountable : public CSWFItemsCountable {
public:
    using CSWFItemsCountable::CSWFItemsCountable;
    int GetClassID() const override { return ID_CSWFItemsDefineCountable; }
    bool GetSWFItemsCount(CSWFStream*, unsigned long& count) override { count = m_Count; return true; }
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    // The number of items held.
    unsigned long GetCount() const { return static_cast<unsigned long>(GetSize()); }
    void SetCount(unsigned long count) { m_Count = count; }

protected:
    std::uint32_t m_Count = 0;
};

// Counted by a field the list reads and writes itself.
class CSWFItemsAutoCountable : public CSWFItemsCountable {
public:
    using CSWFItemsCountable::CSWFItemsCountable;
    int GetClassID() const override { return ID_CSWFItemsAutoCountable; }
    bool GetSWFItemsCount(CSWFStream* s, unsigned long& count) override { return ReadSWFItemsCount(s, count); }
    bool SetSWFItemsCount(CSWFStream* s, unsigned long count) override { return WriteSWFItemsCount(s, count); }
    virtual bool ReadSWFItemsCount(CSWFStream*, unsigned long& count) { count = 0; return true; }
    virtual bool WriteSWFItemsCount(CSWFStream*, unsigned long) { return true; }
};

// Counted in 8 bits.
class CSWFItemsByteCount : public CSWFItemsAutoCountable {
public:
    using CSWFItemsAutoCountable::CSWFItemsAutoCountable;
    int GetClassID() const override { return ID_CSWFItemsByteCount; }
    bool ReadSWFItemsCount(CSWFStream* s, unsigned long& count) override;
    bool WriteSWFItemsCount(CSWFStream* s, unsigned long count) override;
};

// Counted in 16 bits.
class CSWFItemsWordCount : public CSWFItemsAutoCountable {
public:
    using CSWFItemsAutoCountable::CSWFItemsAutoCountable;
    int GetClassID() const override { return ID_CSWFItemsWordCount; }
    bool ReadSWFItemsCount(CSWFStream* s, unsigned long& count) override;
    bool WriteSWFItemsCount(CSWFStream* s, unsigned long count) override;
};

// Counted in 8 bits, with 0xFF escaping to a 16-bit count except under item style 1.
class CSWFItemsByteWordCount : public CSWFItemsWordCount {
public:
    using CSWFItemsWordCount::CSWFItemsWordCount;
    int GetClassID() const override { return ID_CSWFItemsByteWordCount; }
    bool ReadSWFItemsCount(CSWFStream* s, unsigned long& count) override;
    bool WriteSWFItemsCount(CSWFStream* s, unsigned long count) override;
};
