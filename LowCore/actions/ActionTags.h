#pragma once

#include "LowCore/actions/Actions.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// An action list to read: a tag's own list, or one read afresh from the bytes the tag
// keeps, which lives as long as the view and its copies.
class CActionsView {
public:
    CActionsView() = default;
    explicit CActionsView(const CActionsItem* list) : m_List(list) {}
    explicit CActionsView(std::shared_ptr<const CActionsItem> read) : m_Read(std::move(read)), m_List(m_Read.get()) {}

    const CActionsItem* get() const { return m_List; }
    const CActionsItem& operator*() const { return *m_List; }
    const CActionsItem* operator->() const { return m_List; }
    explicit operator bool() const { return m_List != nullptr; }

private:
    std::shared_ptr<const CActionsItem> m_Read;
    const CActionsItem* m_List = nullptr;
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
    void KeepBytesIfFaithful(const std::uint8_t* data, std::size_t size);
    std::unique_ptr<CActionsItem> ReadKeptBytes() const;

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
