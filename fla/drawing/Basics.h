/*
 * Declares the small value types that the drawing records are built from: an RGBA colour, a
 * rectangle in twips, an affine matrix, a colour transform and a gradient stop. Each one is a set
 * of public fields that writes itself into a CStream. By default a colour is all zero, a rectangle
 * is empty, and the matrix and the colour transform leave what they apply to unchanged.
 */
#pragma once

#include "fla/FlaStream.h"

#include <cstdint>

namespace Fla {

class CColor : public CObject {
public:
    CColor() = default;
    CColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
        : m_Red(red), m_Green(green), m_Blue(blue), m_Alpha(alpha) {}

    void Write(CStream& out) const override;

    // All four channels are compared, alpha included, so opaque black and transparent black are
    // not equal.
    bool operator==(const CColor& other) const
    {
        return m_Red == other.m_Red && m_Green == other.m_Green && m_Blue == other.m_Blue && m_Alpha == other.m_Alpha;
    }

    std::uint8_t m_Red = 0;
    std::uint8_t m_Green = 0;
    std::uint8_t m_Blue = 0;
    std::uint8_t m_Alpha = 0;
};

// Twips.
class CRectangle : public CObject {
public:
    CRectangle() = default;
    // The arguments come as x-min, x-max, y-min, y-max, not as corner pairs; CFla's default stage
    // is {0, 11000, 0, 8000}.
    CRectangle(std::int32_t xmin, std::int32_t xmax, std::int32_t ymin, std::int32_t ymax)
        : m_XMin(xmin), m_XMax(xmax), m_YMin(ymin), m_YMax(ymax) {}

    // xmin, xmax, ymin, ymax.
    void Write(CStream& out) const override;
    // xmax, xmin, ymax, ymin.
    void WriteBoundBox(CStream& out) const;

    std::int32_t m_XMin = 0;
    std::int32_t m_XMax = 0;
    std::int32_t m_YMin = 0;
    std::int32_t m_YMax = 0;
};

class CMatrix : public CObject {
public:
    void Write(CStream& out) const override;

    // Together with the zero skews and translation, these defaults make the identity.
    double m_ScaleX = 1.0;
    double m_ScaleY = 1.0;
    double m_RotateSkew0 = 0.0;
    double m_RotateSkew1 = 0.0;
    std::int32_t m_TranslateX = 0;   // twips
    std::int32_t m_TranslateY = 0;
};

// Multipliers in 1/256 (256 leaves a channel as it is), then additions.
class CColorTransform : public CObject {
public:
    void Write(CStream& out) const override;

    // Each multiplier starts at 256, so a default transform changes no channel.
    std::int16_t m_RedMultiplier = 256;
    std::int16_t m_GreenMultiplier = 256;
    std::int16_t m_BlueMultiplier = 256;
    std::int16_t m_AlphaMultiplier = 256;
    std::int16_t m_RedAddition = 0;
    std::int16_t m_GreenAddition = 0;
    std::int16_t m_BlueAddition = 0;
    std::int16_t m_AlphaAddition = 0;
};

class CGradientItem : public CObject {
public:
    CGradientItem() = default;
    // The ratio is the first argument but is stored after the colour; Write still puts the ratio
    // first.
    CGradientItem(std::uint8_t ratio, const CColor& color) : m_Color(color), m_Ratio(ratio) {}

    void Write(CStream& out) const override;

    CColor m_Color;
    std::uint8_t m_Ratio = 0;
};

} // namespace Fla
