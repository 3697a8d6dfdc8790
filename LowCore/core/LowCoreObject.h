#pragma once

#include "LowCore/core/ClassIds.h"
#include "LowCore/core/Diagnostics.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CSWFStream;
class CObjectDescriber;

// Root of the SWF object model and of the byte stream the model reads and writes.
// Objects of the model are many and small; they come from one process-wide pool.
class CLowCoreObject {
public:
    virtual ~CLowCoreObject() = default;
    virtual int GetClassID() const { return ID_CLowCoreObject; }
    // The name text of the object's class id.
    const char* GetClassName() const;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
};

// An object's item style is the record variant it is read and written as. Each family
// gives the small numbers its own meaning (shape versions 1 to 4, text versions 1 and
// 2, the filters' 4); this one means the same everywhere: no variant chosen. Documents,
// headers, tag lists and the plain members of records start with it.
constexpr unsigned char kAnyStyle = 255;

class CSWFObject;
using SWFObjectPtr = std::unique_ptr<CSWFObject>;

// Every element of a document in memory. The parent pointer is the document the
// object belongs to (at every depth); containment is expressed by ownership.
class CSWFObject : public CLowCoreObject {
public:
    CSWFObject(CSWFObject* parent, unsigned char style) : m_Parent(parent), m_ItemStyle(style) {}
    CSWFObject(const CSWFObject&) = delete;
    CSWFObject& operator=(const CSWFObject&) = delete;
    ~CSWFObject() override { m_Parent = nullptr; }

    int GetClassID() const override { return ID_CSWFObject; }
    virtual bool ReadSWF(CSWFStream*) { return true; }
    virtual bool WriteSWF(CSWFStream*) { return true; }
    virtual void SetItemStyle(unsigned char style) { m_ItemStyle = style; }
    // Deep copy under `parent` and `style` into `out`. Copying onto itself does
    // nothing; otherwise `out` is replaced by a fresh object of the same class and
    // each class copies its own fields after its base. Null `out` when the class
    // cannot be created.
    virtual void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const;

    // The same copy, typed.
    template <class T>
    std::unique_ptr<T> Copy(CSWFObject* parent, unsigned char style) const
    {
        SWFObjectPtr out;
        MakeCopy(parent, style, out);
        return std::unique_ptr<T>(static_cast<T*>(out.release()));
    }

    // Names the object's fields and members for the maintainer tools.
    virtual void Describe(CObjectDescriber&) const {}

    CSWFObject* GetParent() const { return m_Parent; }
    unsigned char GetItemStyle() const { return m_ItemStyle; }
    // The receiver of this object's reports: its document's, when there is one.
    CSWFMessageSink* GetSink() const;
    // A document answers its own receiver; other objects have none.
    virtual CSWFMessageSink* GetOwnSink() const { return nullptr; }

    // Sends a coded report to the document's receiver, when there is one.
    void Report(int code, int value, int level, const char* format = nullptr, ...) const
        __attribute__((format(printf, 5, 6)));

protected:
    CSWFObject* m_Parent;
    unsigned char m_ItemStyle;
};

// For MakeCopy overrides: runs the base class's copy into `out` and answers the copy
// as the caller's class, or null when copying onto itself or when the copy failed.
template <class Base, class T>
T* CopyAs(const T* self, CSWFObject* parent, unsigned char style, SWFObjectPtr& out)
{
    if (out.get() == self)
        return nullptr;
    self->Base::MakeCopy(parent, style, out);
    return static_cast<T*>(out.get());
}

class CSWFItem : public CSWFObject {
public:
    using CSWFObject::CSWFObject;
    int GetClassID() const override { return ID_CSWFItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    virtual bool IsEmpty() const { return false; }
    virtual void SetEmpty() {}
};
using SWFItemPtr = std::unique_ptr<CSWFItem>;

// A record whose body did not read cleanly (the read failed, bytes were left over,
// or the reader met flag bits it does not know) keeps its original bytes and is
// written back as it came, unless an engine changes it and drops them.
// The state lives in the record (`Owner` declares m_Unclean and m_OriginalBody, in
// that order around its own small fields): the flag and the record's code then share
// the tail the object base leaves free, and a long timeline holds a tag per placement.
// A record that keeps part of its body to read when it is first asked for settles it
// (ReadKeptBody) before it answers for its body.
template <class Owner>
class CRawBodyKeeper {
public:
    bool HasOriginalBody() const
    {
        Self().ReadKeptBody();
        return Self().m_OriginalBody != nullptr;
    }
    const std::string* GetOriginalBody() const
    {
        Self().ReadKeptBody();
        return Self().m_OriginalBody.get();
    }
    void KeepOriginalBody(const void* data, std::size_t size)
    {
        Self().m_OriginalBody = std::make_unique<std::string>(static_cast<const char*>(data), size);
    }
    void DropOriginalBody() { Self().m_OriginalBody.reset(); }
    // Readers call this when they meet something they cannot represent faithfully.
    void MarkUnclean() { Self().m_Unclean = true; }
    bool IsUnclean() const
    {
        Self().ReadKeptBody();
        return Self().m_Unclean;
    }
    void ResetUnclean() { Self().m_Unclean = false; }

protected:
    void CopyKeeperTo(Owner& other) const
    {
        const Owner& self = Self();
        other.m_OriginalBody = self.m_OriginalBody ? std::make_unique<std::string>(*self.m_OriginalBody) : nullptr;
        other.m_Unclean = self.m_Unclean;
    }

private:
    Owner& Self() { return static_cast<Owner&>(*this); }
    const Owner& Self() const { return static_cast<const Owner&>(*this); }
};

// How a tag's body names a character other than the one its own id field answers.
enum class CharacterUse : std::uint8_t {
    Shows,   // draws or plays it as part of the tag's own character: a fill's bitmap, a
             // text's font, a button's state or sound, a sprite's placement
    Names,   // names the definition in force without showing it: an export, a class
             // bound to it, a sound a sprite starts
    Imports, // the id an imported character takes in this movie
    Frees,   // the character's definition ends here
};

// Handed each id a body names, as the field itself: a repair may renumber it.
using CharacterIdVisitor = std::function<void(std::uint16_t& id, CharacterUse use)>;

// Base of every tag.
class CTag : public CSWFItem, public CRawBodyKeeper<CTag> {
public:
    using CSWFItem::CSWFItem;
    int GetClassID() const override { return ID_CTag; }
    bool IsEmpty() const override { return m_TagCode == 0; }
    void SetEmpty() override { m_TagCode = 0; }
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    // The field holding the character id the tag defines or uses (the tag table says
    // which), or null when it carries none: a tag that names a character answers here,
    // and every engine that reads or renumbers the id goes through it.
    virtual const std::uint16_t* GetCharacterIdField() const { return nullptr; }
    std::uint16_t* CharacterIdField()
    {
        return const_cast<std::uint16_t*>(static_cast<const CTag*>(this)->GetCharacterIdField());
    }
    // The character id, or kNoCharacter when the tag carries none.
    std::uint32_t GetCharacterId() const
    {
        const std::uint16_t* field = GetCharacterIdField();
        return field ? *field : kNoCharacter;
    }
    // Every id the body names besides GetCharacterIdField's, in the order of the body;
    // a tag that keeps its body for later reads it first, so the answer is the whole
    // body's. Tags that name no character in their body answer nothing.
    virtual void ForEachUsedCharacterId(const CharacterIdVisitor&) {}
    // A tag whose bulk most jobs never look at may read only its head from its body
    // (the stream's bytes from the position on) and keep the rest as it came (true);
    // the rest is read when first asked for, and anything wrong with it is reported
    // and the body kept as it came then, as a read of the whole body would have done.
    // The others read nothing here (false).
    virtual bool ReadLater(CSWFStream*) { return false; }
    // Reads what the tag kept for later, now.
    virtual void ReadKeptBody() const {}

    static constexpr std::uint32_t kNoCharacter = 0xFFFFFFFF;

private:
    friend class CRawBodyKeeper<CTag>;
    bool m_Unclean = false;

public:
    bool m_IsLong = false;          // the record uses the 32-bit length form
    std::uint16_t m_TagCode = 0;

private:
    std::unique_ptr<std::string> m_OriginalBody;
};
static_assert(sizeof(void*) != 8 || sizeof(CTag) == 32, "a tag's small fields share the object base's tail");

// Base of every action.
class CAction : public CSWFItem, public CRawBodyKeeper<CAction> {
public:
    using CSWFItem::CSWFItem;
    int GetClassID() const override { return ID_CAction; }
    // Actions are read whole.
    void ReadKeptBody() const {}
    bool IsEmpty() const override { return m_ActionCode == 0; }
    void SetEmpty() override { m_ActionCode = 0; }
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

private:
    friend class CRawBodyKeeper<CAction>;
    bool m_Unclean = false;

public:
    std::uint8_t m_ActionCode = 0;

private:
    std::unique_ptr<std::string> m_OriginalBody;
};
