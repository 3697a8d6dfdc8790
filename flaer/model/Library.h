#pragma once

#include "flaer/model/Scene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAssetTag;
class CAssetsItem;
class CDoInitActionsTag;
class CInterface;
class CTag;
class CTagsItem;

namespace RavuRiza {

enum LibItemType : int {
    kUnknownItem = 0,
    kShapeItem = 1,
    kMorphItem = 2,
    kSpriteItem = 3,
    kTextItem = 4,
    kButtonItem = 5,
    kImageItem = 6,
    kStreamSoundItem = 7,
    kSoundItem = 8,
    kVideoStreamItem = 9,
    kActionItem = 10,
    kLabelItem = 11,
    kFontItem = 12,
};
constexpr std::size_t kLibItemTypes = 13;

// Ids above the 16-bit character ids are handed out to items without one.
constexpr std::uint32_t kFirstSyntheticId = 0x10000;
constexpr std::uint32_t kUnsetId = 0xFFFFFFFF;   // also what a tag without a character answers

// Something the movie defines, under its character id or a synthetic one.
class CLibItem : public CHCObject {
public:
    explicit CLibItem(CLib* library) : m_Library(library) {}
    CLibItem(const CLibItem&) = delete;
    CLibItem& operator=(const CLibItem&) = delete;
    virtual ~CLibItem() = default;

    // Takes a further tag that belongs to this item; the base refuses.
    virtual bool AddTag(CTag*) { return false; }
    // The defining tag; kinds with a character id take it from the tag when unset.
    virtual void SetTag(CTag* tag) { m_Tag = tag; }
    virtual LibItemType GetType() const = 0;

    CTag* GetTag() const { return m_Tag; }
    std::uint32_t GetID() const { return m_ID; }
    // A character id from the movie, not a synthetic one.
    bool HasCharacterId() const { return m_ID <= 0xFFFF; }

    CLib* m_Library;
    std::uint32_t m_ID = kUnsetId;
    std::string m_ExportName;   // UTF-8, empty when not exported
    bool m_Imported = false;

protected:
    // Stores the tag and its character id when the id is still unset.
    void SetDefiningTag(CTag* tag);

    CTag* m_Tag = nullptr;
};

// Each type of item is one class, so the type tells the class (isa, dyn_cast).
template <LibItemType Type>
class CTypedLibItem : public CLibItem {
public:
    using CLibItem::CLibItem;
    LibItemType GetType() const override { return Type; }
    static bool classof(const CLibItem& item) { return item.GetType() == Type; }
};

// Kinds whose defining tag carries their character id.
template <LibItemType Type>
class CCharacterLibItem : public CTypedLibItem<Type> {
public:
    using CTypedLibItem<Type>::CTypedLibItem;
    void SetTag(CTag* tag) override { this->SetDefiningTag(tag); }
};

class CUnknownLibItem : public CTypedLibItem<kUnknownItem> {
public:
    using CTypedLibItem::CTypedLibItem;
};
class CShapeLibItem : public CCharacterLibItem<kShapeItem> {
public:
    using CCharacterLibItem::CCharacterLibItem;
};
class CMorphLibItem : public CCharacterLibItem<kMorphItem> {
public:
    using CCharacterLibItem::CCharacterLibItem;
};
class CTextLibItem : public CCharacterLibItem<kTextItem> {
public:
    using CCharacterLibItem::CCharacterLibItem;
};
class CImageLibItem : public CCharacterLibItem<kImageItem> {
public:
    using CCharacterLibItem::CCharacterLibItem;
};
class CStreamSoundLibItem : public CTypedLibItem<kStreamSoundItem> {
public:
    using CTypedLibItem::CTypedLibItem;
};
class CSoundLibItem : public CCharacterLibItem<kSoundItem> {
public:
    using CCharacterLibItem::CCharacterLibItem;
};
class CActionLibItem : public CTypedLibItem<kActionItem> {
public:
    using CTypedLibItem::CTypedLibItem;
};
class CLabelLibItem : public CTypedLibItem<kLabelItem> {
public:
    using CTypedLibItem::CTypedLibItem;
};

class CSpriteLibItem : public CCharacterLibItem<kSpriteItem> {
public:
    using CCharacterLibItem::CCharacterLibItem;
    // Takes the id and fills the sprite's own scene from its tags.
    void SetTag(CTag* tag) override;

    CScene m_Scene;
    CDoInitActionsTag* m_InitActions = nullptr;
    std::int32_t m_InitOrder = -1;
};

class CButtonLibItem : public CCharacterLibItem<kButtonItem> {
public:
    using CCharacterLibItem::CCharacterLibItem;
    // DefineButtonSound and DefineButtonCxform, one of each.
    bool AddTag(CTag* tag) override;

    CTag* m_SoundTag = nullptr;
    CTag* m_CxformTag = nullptr;
};

class CVideoStreamLibItem : public CCharacterLibItem<kVideoStreamItem> {
public:
    using CCharacterLibItem::CCharacterLibItem;
    // Its VideoFrame tags.
    bool AddTag(CTag* tag) override;

    std::vector<CTag*> m_Frames;
};

class CFontLibItem : public CCharacterLibItem<kFontItem> {
public:
    using CCharacterLibItem::CCharacterLibItem;
    // Its font-info and align-zones tags.
    bool AddTag(CTag* tag) override;

    CTag* m_InfoTag = nullptr;
    CTag* m_ZonesTag = nullptr;
};

// Every item of the movie, in ascending id.
class CLib : public CHCObject {
public:
    // How deep sprites may nest in one another.
    static constexpr int kMaxSpriteNesting = 64;

    // Names are decoded as texts of a movie of `swfVersion`.
    explicit CLib(int swfVersion = 6, CInterface* messages = nullptr) : m_SwfVersion(swfVersion), m_Messages(messages) {}

    CLibItem* FindByID(std::uint32_t id) const;
    // Also gives the position where `id` is or would be inserted.
    CLibItem* FindByID(std::uint32_t id, std::size_t& position) const;

    // Makes the item a defining tag stands for, or hands the tag to the item of its id
    // when that item takes it.
    CLibItem* AddLibItemFromTag(CTag* tag);
    void AddInitActions(CDoInitActionsTag* tag);
    void AddAsset(CAssetTag* tag);
    void AddAssets(CAssetsItem* assets, bool imported);

    std::size_t GetSize() const { return m_Characters.size() + m_Synthetic.size(); }
    CLibItem* GetItem(std::size_t index) const
    {
        return index < m_Characters.size() ? m_Characters[index].get() : m_Synthetic[index - m_Characters.size()].get();
    }

    CInterface* GetMessages() const { return m_Messages; }
    int GetSwfVersion() const { return m_SwfVersion; }
    // Depth of the sprite being filled, for the nesting cap.
    int m_SpriteDepth = 0;

private:
    using ItemList = std::vector<std::unique_ptr<CLibItem>>;

    // Items with character ids, and after them the items with synthetic ids, which
    // are made in ascending order: a definition late in a long movie is inserted
    // among the former without moving the latter.
    ItemList m_Characters;
    ItemList m_Synthetic;
    std::uint32_t m_NextSyntheticId = kFirstSyntheticId;
    std::int32_t m_NextInitOrder = 0;
    int m_SwfVersion;
    CInterface* m_Messages;
};

// Fills a scene from a tag list: the main timeline's, or a sprite's.
void FillScene(CScene& scene, CLib& library, const CTagsItem* tags, bool isSprite);

} // namespace RavuRiza
