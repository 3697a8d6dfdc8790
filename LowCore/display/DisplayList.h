#pragma once

#include "LowCore/core/RecordFields.h"
#include "LowCore/movie/StringItems.h"
#include "LowCore/movie/ValueItems.h"

#include <cstdint>
#include <vector>

class CClipActionsItem;
class CFilterListItem;

class CPlaceObjectTag : public CTag {
public:
    CPlaceObjectTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CPlaceObjectTag; }
    const std::uint16_t* GetCharacterIdField() const override { return &m_CharacterID; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    void SetHasColorTransform(bool has);
    // Null removes the colour transform.
    void SetColorTransform(const CCXFormItem* transform);
    // Creates the colour transform when absent.
    CCXFormItem* GetColorTransform();

    std::uint16_t m_CharacterID = 0;
    std::uint16_t m_Depth = 0;
    std::unique_ptr<CMatrixItem> m_Matrix;
    std::unique_ptr<CCXFormItem> m_ColorTransform;     // optional, without alpha
};

// Places or changes a character on a depth; each optional member is present exactly
// when its flag is written as set.
class CPlaceObject2Tag : public CTag {
public:
    CPlaceObject2Tag(CSWFObject* parent, unsigned char style);
    ~CPlaceObject2Tag() override;
    int GetClassID() const override { return ID_CPlaceObject2Tag; }
    const std::uint16_t* GetCharacterIdField() const override { return m_HasCharacter ? &m_CharacterID : nullptr; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    void SetHasMatrix(bool has);
    void SetHasColorTransform(bool has);
    void SetHasName(bool has);
    void SetHasClipActions(bool has);
    // Null removes the member.
    void SetMatrix(const MatrixFields* matrix);
    void SetColorTransform(const CCXFormItem* transform);
    void SetClipActions(const CClipActionsItem* actions);
    // Null changes nothing.
    void SetName(const C0TrmStringItem* name);
    // The character id when m_HasCharacter is set, else 0.
    unsigned short GetID() const { return m_HasCharacter ? m_CharacterID : 0; }
    // Stores the id unless it equals GetID(); m_HasCharacter is the caller's.
    void SetID(unsigned short id);
    // Null when the tag has no matrix.
    const MatrixFields* GetMatrix() const { return m_HasMatrix ? &m_Matrix : nullptr; }
    MatrixFields* GetMatrix() { return m_HasMatrix ? &m_Matrix : nullptr; }
    // Null when the tag has no colour transform.
    const CCXFormItem* GetColorTransform() const;
    CCXFormItem* GetColorTransform();
    // Null when the tag has no name.
    const C0TrmStringItem* GetName() const;
    C0TrmStringItem* GetName();
    // Null when the tag has no clip actions.
    const CClipActionsItem* GetClipActions() const;
    CClipActionsItem* GetClipActions();

    // The small fields come first, where they share the words the base leaves free: a
    // long timeline holds a place tag for every depth of every frame.
    std::uint8_t m_HasCharacter = 0;
    std::uint8_t m_HasClipDepth = 0;
    std::uint8_t m_HasRatio = 0;
    std::uint8_t m_Move = 0;
    std::uint8_t m_HasMatrix = 0;
    std::uint16_t m_Depth = 0;
    std::uint16_t m_CharacterID = 0;
    std::uint16_t m_Ratio = 0;
    std::uint16_t m_ClipDepth = 0;
    // Held in the tag rather than as an item of its own; identity while absent.
    MatrixFields m_Matrix;

protected:
    // The first flag byte.
    void ReadFlags(CSWFStream* s);
    bool WriteFlags(CSWFStream* s);
    // The fields from the character id to the clip depth, each under its flag.
    bool ReadCharacterToClipDepth(CSWFStream* s);
    bool WriteCharacterToClipDepth(CSWFStream* s);
    void CopyTo(CPlaceObject2Tag& c) const;
    void DescribeFields(CObjectDescriber& d) const;

private:
    // The colour transform (with alpha), the name and the clip actions, which few
    // placements carry, share one block made while any is present: a long timeline
    // keeps a tag for every move.
    struct Rare;
    Rare& MakeRare();
    void DropRareIfEmpty();

    std::unique_ptr<Rare> m_Rare;
};
static_assert(sizeof(void*) != 8 || sizeof(CPlaceObject2Tag) <= 80, "a place tag fits the pool's 80-byte blocks");

// PlaceObject2 with a second flag byte: bitmap caching, blend mode, filters and, in
// later movies, a class name.
class CPlaceObject3Tag : public CPlaceObject2Tag {
public:
    CPlaceObject3Tag(CSWFObject* parent, unsigned char style);
    ~CPlaceObject3Tag() override;
    int GetClassID() const override { return ID_CPlaceObject3Tag; }
    // Always item style 4.
    void SetItemStyle(unsigned char) override {}
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    void SetHasFilterList(bool has);
    // Null removes the filter list.
    void SetFilterList(const CFilterListItem* filters);
    // Creates (an empty name) or removes the class name, which is present exactly when
    // its flag is written as set.
    void SetHasClassName(bool has);
    // Null removes the class name.
    void SetClassName(const C0TrmStringItem* name);
    // Creates (opaque white) or removes the background colour, which is present exactly
    // when the opaque-background flag is written as set.
    void SetHasBackgroundColor(bool has);
    // Null removes the background colour.
    void SetBackgroundColor(const CColorItem* color);

    std::uint32_t m_Reserved = 0;     // the top bit of the second flag byte, kept as read
    std::uint8_t m_HasVisible = 0;
    std::uint8_t m_HasImage = 0;
    std::uint8_t m_HasCacheAsBitmap = 0;
    std::uint8_t m_HasBlendMode = 0;
    std::unique_ptr<CFilterListItem> m_FilterList;
    std::uint32_t m_BlendMode = 0;    // 8 bits
    std::unique_ptr<C0TrmStringItem> m_ClassName;      // optional
    std::uint8_t m_BitmapCache = 0;   // the byte after the blend mode, with the cache flag
    std::uint8_t m_Visible = 0;       // with the visible flag: 0 hidden, 1 shown
    std::unique_ptr<CColorItem> m_BackgroundColor;     // optional, with alpha
};

class CReMoveObjectTag : public TFieldTag<CReMoveObjectTag> {
public:
    using TFieldTag::TFieldTag;
    int GetClassID() const override { return ID_CReMoveObjectTag; }

    template <class V>
    static void Fields(V& v)
    {
        v.CharacterId("character id", &CReMoveObjectTag::m_CharacterID);
        v.Field("depth", &CReMoveObjectTag::m_Depth);
    }

    std::uint16_t m_CharacterID = 0;
    std::uint16_t m_Depth = 0;
};

class CReMoveObject2Tag : public TFieldTag<CReMoveObject2Tag> {
public:
    using TFieldTag::TFieldTag;
    int GetClassID() const override { return ID_CReMoveObject2Tag; }

    template <class V>
    static void Fields(V& v)
    {
        v.Field("depth", &CReMoveObject2Tag::m_Depth);
    }

    std::uint16_t m_Depth = 0;
};

// A frame's label; from version 6 on it may be a named anchor.
class CFrameLabelTag : public CTag {
public:
    CFrameLabelTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CFrameLabelTag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    void SetData(const C0TrmStringItem* name);
    void SetHasNamedAnchorFlag(bool has);

    std::unique_ptr<C0TrmStringItem> m_Name;
    std::uint8_t m_HasNamedAnchorFlag = 0;
    std::uint8_t m_NamedAnchor = 0;
};

class CFreeCharacterTag : public CTag {
public:
    using CTag::CTag;
    int GetClassID() const override { return ID_CFreeCharacterTag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void ForEachUsedCharacterId(const CharacterIdVisitor& visit) override;

    std::vector<std::uint16_t> m_CharacterIDs;
};

class CSetBackGroundColorTag : public TFieldTag<CSetBackGroundColorTag> {
public:
    CSetBackGroundColorTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CSetBackGroundColorTag; }
    void SetColor(const CColorItem* color);

    template <class V>
    static void Fields(V& v)
    {
        v.Child("color", &CSetBackGroundColorTag::m_Color, kRGBStyle);
    }

    // The style under which a colour is read and written without alpha.
    static constexpr int kRGBStyle = 1;

    std::unique_ptr<CColorItem> m_Color;
};
