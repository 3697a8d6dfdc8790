#pragma once

#include "LowCore/core/LowCoreObject.h"

#include <cstdint>

// CSMTextSettings: the anti-aliasing settings of a text.
class CCSMTextSettings : public CTag {
public:
    using CTag::CTag;
    int GetClassID() const override { return ID_CCSMTextSettings; }
    const std::uint16_t* GetCharacterIdField() const override { return &m_TextId; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    std::uint16_t m_TextId = 0;
    std::uint8_t m_UseFlashType = 0;
    std::uint8_t m_GridFit = 0;
    std::uint8_t m_Reserved = 0;
    float m_Thickness = 0;
    float m_Sharpness = 0;
    std::uint8_t m_Reserved2 = 0;
};
