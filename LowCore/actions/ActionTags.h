#pragma once

#include "LowCore/actions/Actions.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// An action list to read: a tag's own list, or the bytes a tag keeps it as. The bytes
// are read into a list when first asked for, and that list lives as long as the view
// and its copies; they may also be read a record at a time, which never holds the list
// whole. A view of kept bytes must not outlive its tag or a change of its list.
class CActionsView {
public:
    CActionsView() = default;
    // The list, with the bytes it holds past its End or its last record, if any.
    explicit CActionsView(const CActionsItem* list) : m_List(list)
    {
        if (const std::string* held = list != nullptr ? list->HeldBytes() : nullptr)
            SetHeldBytes(reinterpret_cast<const std::uint8_t*>(held->data()), held->size());
    }
    // The records of a list, its End action included, heard of already by `document`.
    CActionsView(CSWFObject* document, const std::uint8_t* bytes, std::size_t size)
        : m_Document(document), m_Bytes(bytes), m_Size(size)
    {}

    const CActionsItem* get() const;
    const CActionsItem& operator*() const { return *get(); }
    const CActionsItem* operator->() const { return get(); }
    explicit operator bool() const { return m_List != nullptr || m_Bytes != nullptr; }

    // The bytes of a list not yet read whole; null otherwise.
    const std::uint8_t* Bytes() const { return m_List == nullptr ? m_Bytes : nullptr; }
    std::size_t Size() const { return m_Size; }
    // Hands every record to `visit` in order with its index, as CActionsItem::ReadEach,
    // silently (the reports were made when the list was first read). Only for a view
    // of bytes not yet read whole.
    void ReadEach(const CActionsItem::RecordVisitor& visit) const;
    // The bytes the list's owner holds from its first record on, when they run past the
    // list's End or on from a record cut by their end: the player runs those a branch
    // or a function's body reaches. Null when the owner holds the list only.
    const std::uint8_t* HeldBytes() const { return m_Held; }
    std::size_t HeldSize() const { return m_HeldSize; }
    void SetHeldBytes(const std::uint8_t* bytes, std::size_t size)
    {
        m_Held = bytes;
        m_HeldSize = size;
    }

private:
    mutable std::shared_ptr<const CActionsItem> m_Read;
    mutable const CActionsItem* m_List = nullptr;
    CSWFObject* m_Document = nullptr;
    const std::uint8_t* m_Bytes = nullptr;
    std::size_t m_Size = 0;
    const std::uint8_t* m_Held = nullptr;
    std::size_t m_HeldSize = 0;
};

// A frame script: the tag body is the action list. A script that ends without its End
// action marks the tag unclean, so that it is written back as it came.
//
// A movie may hold a script in every frame, and a list read into objects costs many
// times its bytes: a list that reads cleanly and writes back the very bytes it came
// from is kept as those bytes, and read again, silently (its reports were made when it
// was first read), whenever someone looks at it.
class CDoActionTag : public CTag {
public:
    CDoActionTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDoActionTag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    // The list, for reading.
    CActionsView ViewActions() const;
    // The list, for changes: the tag holds it as a list from then on.
    CActionsItem* EditActions();
    // Installs a copy of `actions`; null leaves the list as it is.
    void SetActions(const CActionsItem* actions);
    // Takes `actions` as the tag's list; null leaves the list as it is.
    void SetActions(std::unique_ptr<CActionsItem> actions);
    // Whether the list is held as the bytes it was read from.
    bool KeepsBytes() const { return m_Bytes != nullptr; }

private:
    void KeepBytes(const std::uint8_t* data, std::size_t size);

    // Exactly one of the two is set: the list, or its bytes behind their 32-bit size.
    std::unique_ptr<CActionsItem> m_Actions;
    std::unique_ptr<std::uint8_t[]> m_Bytes;
};

// The initialisation script of a sprite: the sprite's id, then the action list.
class CDoInitActionsTag : public CTag {
public:
    CDoInitActionsTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDoInitActionsTag; }
    const std::uint16_t* GetCharacterIdField() const override { return &m_SpriteID; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetActions(const CActionsItem* actions);

    std::uint16_t m_SpriteID = 0;
    std::unique_ptr<CActionsItem> m_Actions;
};
