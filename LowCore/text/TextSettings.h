/*
 * Declares the anti-aliasing settings tag, whose Fields list gives a visitor of the TFieldTag base
 * each field with its name and bit width, in file order.
 */
#pragma once

#include "LowCore/core/RecordFields.h"

#include <cstdint>

// CSMTextSettings: the anti-aliasing settings of a text.
class CCSMTextSettings : public TFieldTag<CCSMTextSettings> {
public:
    using TFieldTag::TFieldTag;
    int GetClassID() const override { return ID_CCSMTextSettings; }

    template <class V>
    static void Fields(V& v)
    {
        using R = CCSMTextSettings;
        v.CharacterId("text id", &R::m_TextId);
        v.Bits("use flash type", &R::m_UseFlashType, 2);
        v.Bits("grid fit", &R::m_GridFit, 3);
        // Reserved fields are listed as well, so a visitor also sees and keeps their bits.
        v.Reserved("reserved", &R::m_Reserved, 3);
        v.Field("thickness", &R::m_Thickness);
        v.Field("sharpness", &R::m_Sharpness);
        v.Reserved("reserved 2", &R::m_Reserved2, 8);
    }

    std::uint16_t m_TextId = 0;
    std::uint8_t m_UseFlashType = 0;
    std::uint8_t m_GridFit = 0;
    std::uint8_t m_Reserved = 0;
    float m_Thickness = 0;
    float m_Sharpness = 0;
    std::uint8_t m_Reserved2 = 0;
};
