/*
 * Writes symbol instances. CPlaceSymbol::Write lays down the shared record: peg, a byte chosen by
 * version, matrix, settings, colour transform, colour, an empty text and the symbol's stream
 * number, followed by fields added at Version2 and Version3. CPicSprite and CPicButton call it
 * first and then append their script and name fields; CPicSymbol writes only the shared record.
 */
#include "fla/instance/PlaceSymbol.h"

#include "fla/Containers.h"

namespace Fla {

namespace {

constexpr std::uint8_t C_Dump_PicSprite_1[12] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};

} // namespace

const CMfcClass CPicSymbol::m_MfcClass{"CPicSymbol", 1};
const CMfcClass CPicSprite::m_MfcClass{"CPicSprite", 1};
const CMfcClass CPicButton::m_MfcClass{"CPicButton", 1};

CPlaceSymbol::CPlaceSymbol()
{
    m_Peg.m_B = 1;
}

void CPlaceSymbol::Write(CStream& out) const
{
    const CStream::Version version = out.GetVersion();
    m_Peg.Write(out);
    out.WriteByte(out.ByVersion<std::uint8_t>(10, 14, 19, 19));
    m_Matrix.Write(out);
    out.WriteWord(m_ThirdSetting);
    out.WriteWord(m_FirstSetting);
    out.WriteByte(1);
    m_ColorTransform.Write(out);
    out.WriteWord(m_ColorEffect);
    out.WriteWord(m_FourthSetting);
    m_Color.Write(out);
    out.WriteText("");
    // Writes 0 when no symbol is set; otherwise the symbol stream's number, which CFla::Renumerate
    // assigns.
    out.WriteLong(m_Symbol ? m_Symbol->m_Number : 0);
    if (version >= CStream::Version2) {
        out.WriteByte(0);
        out.WriteByte(0);
        out.WriteByte(0);
    }
    if (version >= CStream::Version3) {
        // Filters exist from authoring version 8 on; earlier documents leave them out.
        if (m_Filters.empty()) {
            // A 1 byte marks that a filter list with a long count follows.
            out.WriteByte(0);
        } else {
            out.WriteByte(1);
            WriteWithLongLen(m_Filters, out);
        }
        out.WriteByte(m_BlendMode);
        out.WriteByte(0);
        out.WriteByte(0);
    }
}

void CPicSprite::Write(CStream& out) const
{
    CPlaceSymbol::Write(out);
    // 6 at Version1, 8 from Version2 on.
    out.WriteByte(out.GetVersion() == CStream::Version1 ? 6 : 8);
    m_Script.Write(out);
    out.WriteText(m_InstanceName);
    out.WriteByte(2);
    WriteParameters(m_Parameters, out);
    out.WriteBytes(C_Dump_PicSprite_1, sizeof C_Dump_PicSprite_1);
    // From Version2 on, a 1 byte and a 1 long come before the second name, which is written as a
    // wide Pascal string.
    if (out.GetVersion() >= CStream::Version2) {
        out.WriteByte(1);
        out.WriteLong(1);
        out.WriteWidePascalString(m_SecondName);
    }
}

void CPicButton::Write(CStream& out) const
{
    CPlaceSymbol::Write(out);
    out.WriteByte(out.GetVersion() == CStream::Version1 ? 8 : 11);
    m_Script.Write(out);
    out.WriteByte(m_Option);
    out.WriteText(m_InstanceName);
    // A zero long ends the button record.
    out.WriteLong(0);
}

} // namespace Fla
