/*
 * Reads and writes the font-info tags, which attach a name, style flags and character codes to a
 * font id. CFontInfoTag handles the shared head: the id, the Pascal name, two reserved bits and
 * six flags. CDefineFontInfoTag adds a code table that takes the rest of the body.
 * CDefineFontInfo2Tag puts a language code byte between the head and that table. In both derived
 * tags, the tag's wide-codes flag sets the width of the code table before each read and each
 * write.
 */
#include "LowCore/text/FontInfo.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/shapes/VectorSupport.h"

using Model::Clean;
using Model::InstallCopy;
using Model::ReadFlag;
using Model::WriteFlag;

namespace {

// Reads the rest of the body into the code table.
bool ReadCodes(CFontCodeTableItem& codes, std::uint8_t wide, CSWFStream* s)
{
    // The width is set before reading, so GetCount splits the bytes into 1- or 2-byte codes
    // correctly.
    codes.m_FontFlagsWideCodes = wide;
    const long rest = s->GetDataRest();
    // A negative remainder is clamped to 0, which gives an empty table.
    codes.SetReadingSize(rest > 0 ? static_cast<unsigned long>(rest) : 0);
    return codes.ReadSWF(s) && Clean(s);
}

} // namespace

CFontInfoTag::CFontInfoTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style), m_FontName(std::make_unique<CPascalStringItem>(parent, kAnyStyle))
{
}

void CFontInfoTag::SetFontName(const CPascalStringItem* name)
{
    // The name always takes kAnyStyle, whatever the tag's own style.
    InstallCopy(m_FontName, name, m_Parent, kAnyStyle);
}

bool CFontInfoTag::ReadSWF(CSWFStream* s)
{
    m_FontId = s->GetU16();
    if (!m_FontName->ReadSWF(s))
        return false;
    // Two bits come before the flags; the model keeps none of them apart from small text, which is
    // read as the next flag.
    const unsigned long reserved = s->GetU(2);
    if (reserved != 0) {
        // Bits without a meaning cannot be written back from the model.
        Report(kReserved, 0, 1);
        MarkUnclean();
    }
    // Wire order: small text, Shift-JIS, ANSI, italic, bold, wide codes. WriteSWF follows the same
    // order.
    m_FontFlagsSmallText = ReadFlag(s);
    m_FontFlagsShiftJIS = ReadFlag(s);
    m_FontFlagsANSI = ReadFlag(s);
    m_FontFlagsItalic = ReadFlag(s);
    m_FontFlagsBold = ReadFlag(s);
    m_FontFlagsWideCodes = ReadFlag(s);
    return Clean(s);
}

bool CFontInfoTag::WriteSWF(CSWFStream* s)
{
    // The reserved bits are always written as zero, which is why a nonzero read marks the tag
    // unclean.
    return s->WriteU16(m_FontId) && m_FontName->WriteSWF(s) && s->WriteBits(0, 2)
        && WriteFlag(s, m_FontFlagsSmallText) && WriteFlag(s, m_FontFlagsShiftJIS) && WriteFlag(s, m_FontFlagsANSI)
        && WriteFlag(s, m_FontFlagsItalic) && WriteFlag(s, m_FontFlagsBold) && WriteFlag(s, m_FontFlagsWideCodes);
}

void CFontInfoTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->m_FontId = m_FontId;
        c->SetFontName(m_FontName.get());
        c->m_FontFlagsShiftJIS = m_FontFlagsShiftJIS;
        c->m_FontFlagsANSI = m_FontFlagsANSI;
        c->m_FontFlagsItalic = m_FontFlagsItalic;
        c->m_FontFlagsBold = m_FontFlagsBold;
        c->m_FontFlagsWideCodes = m_FontFlagsWideCodes;
        c->m_FontFlagsSmallText = m_FontFlagsSmallText;
    }
}

void CFontInfoTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("font id", static_cast<std::int64_t>(m_FontId));
    d.Text("name", m_FontName->GetStr());
    d.Field("small text", static_cast<std::int64_t>(m_FontFlagsSmallText));
    d.Field("shift jis", static_cast<std::int64_t>(m_FontFlagsShiftJIS));
    d.Field("ansi", static_cast<std::int64_t>(m_FontFlagsANSI));
    d.Field("italic", static_cast<std::int64_t>(m_FontFlagsItalic));
    d.Field("bold", static_cast<std::int64_t>(m_FontFlagsBold));
    d.Field("wide codes", static_cast<std::int64_t>(m_FontFlagsWideCodes));
}

CDefineFontInfoTag::CDefineFontInfoTag(CSWFObject* parent, unsigned char style)
    : CFontInfoTag(parent, style), m_CodeTable(std::make_unique<CFontCodeTableItem>(parent, kAnyStyle))
{
}

void CDefineFontInfoTag::SetCodeTable(const CFontCodeTableItem* table)
{
    InstallCopy(m_CodeTable, table, m_Parent, kAnyStyle);
}

bool CDefineFontInfoTag::ReadSWF(CSWFStream* s)
{
    // The code table is read only after the head succeeds, and it uses the wide-codes flag just
    // read.
    return CFontInfoTag::ReadSWF(s) && ReadCodes(*m_CodeTable, m_FontFlagsWideCodes, s);
}

bool CDefineFontInfoTag::WriteSWF(CSWFStream* s)
{
    // The tag's flag overrides any width the code table holds, so the written flag and the code
    // width always agree.
    m_CodeTable->m_FontFlagsWideCodes = m_FontFlagsWideCodes;
    return CFontInfoTag::WriteSWF(s) && m_CodeTable->WriteSWF(s);
}

void CDefineFontInfoTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CFontInfoTag>(this, parent, style, out))
        c->SetCodeTable(m_CodeTable.get());
}

void CDefineFontInfoTag::Describe(CObjectDescriber& d) const
{
    CFontInfoTag::Describe(d);
    d.Child("code table", m_CodeTable.get());
}

bool CDefineFontInfo2Tag::ReadSWF(CSWFStream* s)
{
    if (!CFontInfoTag::ReadSWF(s))
        return false;
    // The language byte sits between the flags and the codes; the codes still take whatever body
    // remains after it.
    m_LanguageCode = s->GetU8();
    return Clean(s) && ReadCodes(*m_CodeTable, m_FontFlagsWideCodes, s);
}

bool CDefineFontInfo2Tag::WriteSWF(CSWFStream* s)
{
    m_CodeTable->m_FontFlagsWideCodes = m_FontFlagsWideCodes;
    // Same width sync as in CDefineFontInfoTag::WriteSWF, with the language byte written before
    // the codes.
    return CFontInfoTag::WriteSWF(s) && s->WriteU8(m_LanguageCode) && m_CodeTable->WriteSWF(s);
}

void CDefineFontInfo2Tag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    // Copies through the parent class, which brings the code table; only the language code is
    // added here.
    if (auto* c = CopyAs<CDefineFontInfoTag>(this, parent, style, out))
        c->m_LanguageCode = m_LanguageCode;
}

void CDefineFontInfo2Tag::Describe(CObjectDescriber& d) const
{
    // Skips CDefineFontInfoTag::Describe so that the language code is listed before the code
    // table.
    CFontInfoTag::Describe(d);
    d.Field("language code", static_cast<std::int64_t>(m_LanguageCode));
    d.Child("code table", m_CodeTable.get());
}
