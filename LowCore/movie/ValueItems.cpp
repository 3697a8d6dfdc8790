/*
 * Reads and writes the SWF value records (rectangles, colours, matrices and colour transforms) as
 * bit fields on a CSWFStream. Each group of signed values is written through WriteSignedFields,
 * which picks one width for the group from its largest magnitude and writes that width ahead of
 * the values. The readers take the width back and read every value of the group with it. The
 * bit-packed records call FlushBits before judging success by the stream's deficit not going
 * negative; CColorItem works in whole bytes and does not flush. Each MakeCopy sets the value
 * fields on the object produced by CopyAs.
 */
#include "LowCore/movie/ValueItems.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/ModelSupport.h"
#include "LowCore/core/SWFStream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

bool WriteSignedFields(const CSWFObject* owner, CSWFStream* s, unsigned char widthBits,
                       const std::int64_t* values, int count)
{
    // largest holds the greatest absolute value in the group. Starting at 0 means an empty or
    // all-zero group is sized from 0.
    std::int64_t largest = 0;
    for (int i = 0; i < count; ++i)
        largest = std::max<std::int64_t>(largest, values[i] < 0 ? -values[i] : values[i]);
    // The width depends only on the largest magnitude, so the same width serves every value in the
    // group.
    const unsigned char width = GetBitsCount(largest, true);
    // The width must fit in its width field. With a 5-bit field, any width of 32 or more fails;
    // with the 4-bit field of a colour transform, 16 or more fails.
    if (width >= (1u << widthBits) || width > 32) {
        owner->Report(kItemWriteFailed, width, 4, "%s", "value too wide for its field");
        return false;
    }
    bool ok = s->WriteBits(width, widthBits);
    for (int i = 0; i < count; ++i)
        ok = s->WriteBits(static_cast<unsigned long>(values[i]) & ((1ull << width) - 1), width) && ok;
    return ok;
}

bool CRectItem::ReadSWF(CSWFStream* s)
{
    // The first five bits give one width shared by all four coordinates, which are read in the
    // order xmin, xmax, ymin, ymax.
    const auto n = static_cast<unsigned char>(s->GetU(5));
    long v[4] = {0, 0, 0, 0};
    // ReadS results are not checked one by one; a short read shows up in the deficit tested at the
    // end.
    for (long& x : v)
        s->ReadS(&x, n);
    m_Xmin = static_cast<std::int32_t>(v[0]);
    m_Xmax = static_cast<std::int32_t>(v[1]);
    m_Ymin = static_cast<std::int32_t>(v[2]);
    m_Ymax = static_cast<std::int32_t>(v[3]);
    s->FlushBits();
    return s->GetDeficit() >= 0;
}

bool CRectItem::WriteSWF(CSWFStream* s)
{
    const std::int64_t v[4] = {m_Xmin, m_Xmax, m_Ymin, m_Ymax};
    const bool ok = WriteSignedFields(this, s, 5, v, 4);
    s->FlushBits();
    return ok && s->GetDeficit() >= 0;
}

void CRectItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->m_Xmin = m_Xmin;
        c->m_Xmax = m_Xmax;
        c->m_Ymin = m_Ymin;
        c->m_Ymax = m_Ymax;
    }
}

// Styles 3 and 4 carry alpha; every other style starts without it.
CColorItem::CColorItem(CSWFObject* parent, unsigned char style)
    : CSWFItem(parent, style), m_HasAlpha(style == 3 || style == 4)
{
}

void CColorItem::SetItemStyle(unsigned char style)
{
    CSWFItem::SetItemStyle(style);
    // Only styles 1 to 4 change the alpha flag. Any other style leaves m_HasAlpha as it was.
    if (style == 1 || style == 2)
        m_HasAlpha = false;
    else if (style == 3 || style == 4)
        m_HasAlpha = true;
}

void CColorItem::SetColor(int rgb)
{
    // Red is the lowest byte: 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF. The top byte is
    // ignored and alpha is left unchanged.
    m_Red = static_cast<std::uint8_t>(rgb);
    m_Green = static_cast<std::uint8_t>(rgb >> 8);
    m_Blue = static_cast<std::uint8_t>(rgb >> 16);
}

bool CColorItem::ReadSWF(CSWFStream* s)
{
    m_Red = static_cast<std::uint8_t>(s->GetU(8));
    m_Green = static_cast<std::uint8_t>(s->GetU(8));
    m_Blue = static_cast<std::uint8_t>(s->GetU(8));
    // Alpha is read only under an alpha style. Otherwise m_Alpha keeps its previous value and is
    // not consumed from the stream.
    if (m_HasAlpha)
        m_Alpha = static_cast<std::uint8_t>(s->GetU(8));
    return s->GetDeficit() >= 0;
}

bool CColorItem::WriteSWF(CSWFStream* s)
{
    // Writes whole bytes in red, green, blue order, without the flush used by the bit-packed
    // records.
    bool ok = s->WriteBits(m_Red, 8) && s->WriteBits(m_Green, 8) && s->WriteBits(m_Blue, 8);
    if (m_HasAlpha)
        ok = ok && s->WriteBits(m_Alpha, 8);
    return ok;
}

void CColorItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->m_Red = m_Red;
        c->m_Green = m_Green;
        c->m_Blue = m_Blue;
        c->m_Alpha = m_Alpha;
        c->m_HasAlpha = m_HasAlpha;
    }
}

void CMatrixItem::SetEmpty()
{
    // This is the identity matrix (scale 1.0, no rotation or skew, no translation), which
    // IsIdentity, and through it IsEmpty, recognises.
    m_ScaleX = m_ScaleY = Fixed16::Whole(1);
    m_RotateSkew0 = m_RotateSkew1 = Fixed16();
    m_TranslateX = m_TranslateY = 0;
}

bool CMatrixItem::ReadSWF(CSWFStream* s)
{
    // Absent scale and rotate groups are set to their identity values, so an item read twice never
    // keeps terms from the earlier read.
    if (s->GetBool()) {
        const auto n = static_cast<unsigned char>(s->GetU(5));
        m_ScaleX = s->GetFixedN(n);
        m_ScaleY = s->GetFixedN(n);
    } else {
        m_ScaleX = m_ScaleY = Fixed16::Whole(1);
    }
    if (s->GetBool()) {
        const auto n = static_cast<unsigned char>(s->GetU(5));
        m_RotateSkew0 = s->GetFixedN(n);
        m_RotateSkew1 = s->GetFixedN(n);
    } else {
        m_RotateSkew0 = m_RotateSkew1 = Fixed16();
    }
    // The translate group is always present, with its own width, even when both values are zero.
    const auto n = static_cast<unsigned char>(s->GetU(5));
    m_TranslateX = static_cast<std::int32_t>(s->GetS(n));
    m_TranslateY = static_cast<std::int32_t>(s->GetS(n));
    s->FlushBits();
    return s->GetDeficit() >= 0;
}

bool CMatrixItem::WriteSWF(CSWFStream* s)
{
    bool ok = true;
    // The flag comes from the held values, so a scale of exactly 1.0 on both axes is left out and
    // reads back as 1.0. The `&& ok` order keeps every later write running after a failure.
    ok = s->WriteBits(GetHasScale() ? 1 : 0, 1) && ok;
    if (GetHasScale()) {
        // Raw fixed-point values are written, so the width counts the bits of the raw value.
        const std::int64_t v[2] = {m_ScaleX.GetRaw(), m_ScaleY.GetRaw()};
        ok = WriteSignedFields(this, s, 5, v, 2) && ok;
    }
    ok = s->WriteBits(GetHasRotate() ? 1 : 0, 1) && ok;
    if (GetHasRotate()) {
        const std::int64_t v[2] = {m_RotateSkew0.GetRaw(), m_RotateSkew1.GetRaw()};
        ok = WriteSignedFields(this, s, 5, v, 2) && ok;
    }
    const std::int64_t t[2] = {m_TranslateX, m_TranslateY};
    ok = WriteSignedFields(this, s, 5, t, 2) && ok;
    s->FlushBits();
    return ok && s->GetDeficit() >= 0;
}

void CMatrixItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->m_ScaleX = m_ScaleX;
        c->m_ScaleY = m_ScaleY;
        c->m_RotateSkew0 = m_RotateSkew0;
        c->m_RotateSkew1 = m_RotateSkew1;
        c->m_TranslateX = m_TranslateX;
        c->m_TranslateY = m_TranslateY;
    }
}

// An alpha term counts only when the record carries alpha; an alpha value held in an RGB record is
// ignored.
bool CCXFormItem::GetHasAddTerms() const
{
    return m_RedAddTerm != 0 || m_GreenAddTerm != 0 || m_BlueAddTerm != 0 || (m_HasAlpha && m_AlphaAddTerm != 0);
}

bool CCXFormItem::GetHasMultTerms() const
{
    // Multipliers are compared with 1, the marker for absent multiplication terms, not with 256.
    return m_RedMultTerm != 1 || m_GreenMultTerm != 1 || m_BlueMultTerm != 1 || (m_HasAlpha && m_AlphaMultTerm != 1);
}

bool CCXFormItem::IsIdentity() const
{
    constexpr std::int32_t kOne = 256;   // 1.0 in 8.8
    // Either marker counts as unchanged: 1 for absent terms and 256 for 1.0 present in the record.
    // For example, all multipliers at 256 with no additions is identity, even though
    // GetHasMultTerms is true.
    const auto unchanged = [](std::int32_t multiplier) { return multiplier == 1 || multiplier == kOne; };
    return !GetHasAddTerms() && unchanged(m_RedMultTerm) && unchanged(m_GreenMultTerm) && unchanged(m_BlueMultTerm) &&
           (!m_HasAlpha || unchanged(m_AlphaMultTerm));
}

void CCXFormItem::SetEmpty()
{
    // Also clears alpha, so the emptied transform is read and written in RGB form until alpha is
    // set again.
    m_HasAlpha = false;
    m_RedAddTerm = m_GreenAddTerm = m_BlueAddTerm = m_AlphaAddTerm = 0;
    m_RedMultTerm = m_GreenMultTerm = m_BlueMultTerm = m_AlphaMultTerm = 1;
}

bool CCXFormItem::ReadSWF(CSWFStream* s)
{
    const bool hasAdd = s->GetBool();
    const bool hasMult = s->GetBool();
    // When both flags are clear, no width is read and every term keeps its previous value.
    if (hasAdd || hasMult) {
        // The width field is four bits here, so each term is at most 15 bits wide.
        const auto n = static_cast<unsigned char>(s->GetU(4));
        auto read = [&](std::int32_t& field) { field = static_cast<std::int32_t>(s->GetS(n)); };
        // Multiplication terms come before addition terms in the record, even though the flags are
        // read with the add flag first.
        if (hasMult) {
            read(m_RedMultTerm);
            read(m_GreenMultTerm);
            read(m_BlueMultTerm);
            if (m_HasAlpha)
                read(m_AlphaMultTerm);
        } else {
            // An absent group is reset to its marker values: multipliers to 1, additions to 0.
            m_RedMultTerm = m_GreenMultTerm = m_BlueMultTerm = m_AlphaMultTerm = 1;
        }
        if (hasAdd) {
            read(m_RedAddTerm);
            read(m_GreenAddTerm);
            read(m_BlueAddTerm);
            if (m_HasAlpha)
                read(m_AlphaAddTerm);
        } else {
            m_RedAddTerm = m_GreenAddTerm = m_BlueAddTerm = m_AlphaAddTerm = 0;
        }
    }
    s->FlushBits();
    return s->GetDeficit() >= 0;
}

bool CCXFormItem::WriteSWF(CSWFStream* s)
{
    const bool hasAdd = GetHasAddTerms();
    const bool hasMult = GetHasMultTerms();
    bool ok = s->WriteBits(hasAdd ? 1 : 0, 1) && s->WriteBits(hasMult ? 1 : 0, 1);
    if (hasAdd || hasMult) {
        // Eight slots cover the fullest case: four multipliers and four additions with alpha.
        std::int64_t v[8];
        int n = 0;
        if (hasMult) {
            v[n++] = m_RedMultTerm;
            v[n++] = m_GreenMultTerm;
            v[n++] = m_BlueMultTerm;
            if (m_HasAlpha)
                v[n++] = m_AlphaMultTerm;
        }
        if (hasAdd) {
            v[n++] = m_RedAddTerm;
            v[n++] = m_GreenAddTerm;
            v[n++] = m_BlueAddTerm;
            if (m_HasAlpha)
                v[n++] = m_AlphaAddTerm;
        }
        // Both groups share one width, in the same order ReadSWF expects: multipliers, then
        // additions.
        ok = WriteSignedFields(this, s, 4, v, n) && ok;
    }
    s->FlushBits();
    return ok && s->GetDeficit() >= 0;
}

void CCXFormItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->m_HasAlpha = m_HasAlpha;
        c->m_RedAddTerm = m_RedAddTerm;
        c->m_GreenAddTerm = m_GreenAddTerm;
        c->m_BlueAddTerm = m_BlueAddTerm;
        c->m_AlphaAddTerm = m_AlphaAddTerm;
        c->m_RedMultTerm = m_RedMultTerm;
        c->m_GreenMultTerm = m_GreenMultTerm;
        c->m_BlueMultTerm = m_BlueMultTerm;
        c->m_AlphaMultTerm = m_AlphaMultTerm;
    }
}

void CRectItem::Describe(CObjectDescriber& d) const
{
    d.Field("xmin", static_cast<std::int64_t>(m_Xmin));
    d.Field("xmax", static_cast<std::int64_t>(m_Xmax));
    d.Field("ymin", static_cast<std::int64_t>(m_Ymin));
    d.Field("ymax", static_cast<std::int64_t>(m_Ymax));
}

void CColorItem::Describe(CObjectDescriber& d) const
{
    d.Field("red", static_cast<std::int64_t>(m_Red));
    d.Field("green", static_cast<std::int64_t>(m_Green));
    d.Field("blue", static_cast<std::int64_t>(m_Blue));
    if (m_HasAlpha)
        d.Field("alpha", static_cast<std::int64_t>(m_Alpha));
}

void CMatrixItem::Describe(CObjectDescriber& d) const
{
    // Lists only the groups WriteSWF would emit; translation is always listed.
    if (GetHasScale()) {
        d.Field("scale x", m_ScaleX);
        d.Field("scale y", m_ScaleY);
    }
    if (GetHasRotate()) {
        d.Field("rotate skew 0", m_RotateSkew0);
        d.Field("rotate skew 1", m_RotateSkew1);
    }
    d.Field("translate x", static_cast<std::int64_t>(m_TranslateX));
    d.Field("translate y", static_cast<std::int64_t>(m_TranslateY));
}

void CCXFormItem::Describe(CObjectDescriber& d) const
{
    // Follows the same presence tests as WriteSWF, so identity multipliers of 1 are not shown.
    if (GetHasMultTerms()) {
        d.Field("red mult", static_cast<std::int64_t>(m_RedMultTerm));
        d.Field("green mult", static_cast<std::int64_t>(m_GreenMultTerm));
        d.Field("blue mult", static_cast<std::int64_t>(m_BlueMultTerm));
        if (m_HasAlpha)
            d.Field("alpha mult", static_cast<std::int64_t>(m_AlphaMultTerm));
    }
    if (GetHasAddTerms()) {
        d.Field("red add", static_cast<std::int64_t>(m_RedAddTerm));
        d.Field("green add", static_cast<std::int64_t>(m_GreenAddTerm));
        d.Field("blue add", static_cast<std::int64_t>(m_BlueAddTerm));
        if (m_HasAlpha)
            d.Field("alpha add", static_cast<std::int64_t>(m_AlphaAddTerm));
    }
}
