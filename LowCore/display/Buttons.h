#pragma once

#include "LowCore/core/ObjectList.h"
#include "LowCore/movie/ValueItems.h"

#include <cstdint>

class CActionsItem;
class CButtonCondActionsItem;
class CFilterListItem;
class CSoundInfoItem;

// One character of a button in some of its four states. Under item style 6
// (DefineButton2) it carries a colour transform with alpha, and may carry a filter
// list and a blend mode.
class CButtonRecord : public CSWFItem {
public:
    CButtonRecord(CSWFObject* parent, unsigned char style);
    ~CButtonRecord() override;
    int GetClassID() const override { return ID_CButtonRecord; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    // Gives the record a colour transform under style 6 and removes it otherwise.
    void SetItemStyle(unsigned char style) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    // No state flag set: the record that ends a record list.
    bool IsEmpty() const override;
    void SetEmpty() override;

    void SetHasMatrix(bool has);
    void SetHasColorTransform(bool has);
    void SetHasFilterList(bool has);
    // Null removes the member.
    void SetMatrix(const CMatrixItem* matrix);
    void SetColorTransform(const CCXFormItem* transform);
    void SetFilterList(const CFilterListItem* filters);
    // Create the member when absent.
    CMatrixItem* GetMatrix();
    CCXFormItem* GetColorTransform();

    std::uint8_t m_StateHitTest = 0;
    std::uint8_t m_StateDown = 0;
    std::uint8_t m_StateOver = 0;
    std::uint8_t m_StateUp = 0;
    std::uint16_t m_CharacterID = 0;
    std::uint16_t m_PlaceDepth = 0;
    std::unique_ptr<CMatrixItem> m_Matrix;
    std::unique_ptr<CCXFormItem> m_ColorTransform;
    std::uint32_t m_Reserved = 0;     // 2 bits, kept as read
    std::uint8_t m_HasBlendMode = 0;
    std::uint32_t m_BlendMode = 0;    // 8 bits
    std::unique_ptr<CFilterListItem> m_FilterList;
};

// Button records up to the empty record that ends them.
class CButtonRecordsItem : public CSWFItemsUnCountable {
public:
    CButtonRecordsItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CButtonRecordsItem; }
    // The character each record shows.
    void ForEachCharacterId(const CharacterIdVisitor& visit);
};

// A button of version 1: its records and one action list for a release.
class CDefineButtonTag : public CTag {
public:
    CDefineButtonTag(CSWFObject* parent, unsigned char style);
    ~CDefineButtonTag() override;
    int GetClassID() const override { return ID_CDefineButtonTag; }
    const std::uint16_t* GetCharacterIdField() const override { return &m_CharacterID; }
    // The characters of its records.
    void ForEachUsedCharacterId(const CharacterIdVisitor& visit) override;
    // Always item style 5.
    void SetItemStyle(unsigned char) override {}
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetCharacters(const CButtonRecordsItem* characters);
    void SetActions(const CActionsItem* actions);

    std::uint16_t m_CharacterID = 0;
    std::unique_ptr<CButtonRecordsItem> m_Characters;
    std::unique_ptr<CActionsItem> m_Actions;
};

// A button with condition actions, track-as-menu and records of style 6.
class CDefineButton2Tag : public CTag {
public:
    CDefineButton2Tag(CSWFObject* parent, unsigned char style);
    ~CDefineButton2Tag() override;
    int GetClassID() const override { return ID_CDefineButton2Tag; }
    const std::uint16_t* GetCharacterIdField() const override { return &m_CharacterID; }
    // The characters of its records.
    void ForEachUsedCharacterId(const CharacterIdVisitor& visit) override;
    // Always item style 6.
    void SetItemStyle(unsigned char) override {}
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetCharacters(const CButtonRecordsItem* characters);
    void SetActions(const CButtonCondActionsItem* actions);

    std::uint16_t m_CharacterID = 0;
    std::unique_ptr<CButtonRecordsItem> m_Characters;
    std::unique_ptr<CButtonCondActionsItem> m_Actions;
    std::uint8_t m_TrackAsMenu = 0;
    std::uint32_t m_Reserved = 0;     // 7 bits, kept as read
};

// The colour transform of a button defined earlier.
class CDefineButtonCXFormTag : public CTag {
public:
    CDefineButtonCXFormTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDefineButtonCXFormTag; }
    const std::uint16_t* GetCharacterIdField() const override { return &m_ButtonID; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetButtonColorTransform(const CCXFormItem* transform);

    std::uint16_t m_ButtonID = 0;
    std::unique_ptr<CCXFormItem> m_ButtonColorTransform;   // without alpha
};

// The sounds of a button's four state transitions: OverUpToIdle, IdleToOverUp,
// OverUpToOverDown and OverDownToOverUp.
class CDefineButtonSoundTag : public CTag {
public:
    CDefineButtonSoundTag(CSWFObject* parent, unsigned char style);
    ~CDefineButtonSoundTag() override;
    int GetClassID() const override { return ID_CDefineButtonSoundTag; }
    const std::uint16_t* GetCharacterIdField() const override { return &m_ButtonID; }
    // The sound of each transition that plays one (0 plays none).
    void ForEachUsedCharacterId(const CharacterIdVisitor& visit) override;
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetButtonSoundInfo0(const CSoundInfoItem* info);
    void SetButtonSoundInfo1(const CSoundInfoItem* info);
    void SetButtonSoundInfo2(const CSoundInfoItem* info);
    void SetButtonSoundInfo3(const CSoundInfoItem* info);

    std::uint16_t m_ButtonID = 0;
    std::uint16_t m_ButtonSoundChar0 = 0;
    std::unique_ptr<CSoundInfoItem> m_ButtonSoundInfo0;
    std::uint16_t m_ButtonSoundChar1 = 0;
    std::unique_ptr<CSoundInfoItem> m_ButtonSoundInfo1;
    std::uint16_t m_ButtonSoundChar2 = 0;
    std::unique_ptr<CSoundInfoItem> m_ButtonSoundInfo2;
    std::uint16_t m_ButtonSoundChar3 = 0;
    std::unique_ptr<CSoundInfoItem> m_ButtonSoundInfo3;
};
