#pragma once

#include "LowCore/movie/SWF.h"

#include <cstdint>

// A movie clip: its own frame count and tag list, which admits only the tags allowed
// inside a sprite.
class CDefineSpriteTag : public CTag {
public:
    CDefineSpriteTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDefineSpriteTag; }
    const std::uint16_t* GetCharacterIdField() const override { return &m_CharacterID; }
    bool ReadSWF(CSWFStream* s) override;
    // Fails (0x8019) for sprites nested deeper than the nesting cap.
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    // The characters its frames place (shown), and those its other tags start or
    // remove (named).
    void ForEachUsedCharacterId(const CharacterIdVisitor& visit) override;
    // The copy keeps sprite mode switched on.
    void SetControlTags(const CTagsItem* tags);

    std::uint16_t m_CharacterID = 0;
    std::unique_ptr<CTagsItem> m_Tags;
};

// How deep sprites nest inside `tags` (0 when none does), counted without recursion;
// the count stops once it passes `limit`.
int SpriteNestingDepth(const CTagsItem* tags, int limit);
