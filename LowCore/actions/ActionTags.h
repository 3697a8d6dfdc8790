#pragma once

#include "LowCore/actions/Actions.h"

// A frame script: the tag body is the action list. A script that ends without its End
// action marks the tag unclean, so that it is written back as it came.
class CDoActionTag : public CTag {
public:
    CDoActionTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDoActionTag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetActions(const CActionsItem* actions);

    std::unique_ptr<CActionsItem> m_Actions;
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
