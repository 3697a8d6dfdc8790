/*
 * Turns font and text items into characters: it picks a font's encoding from its flags, unpacks a
 * code table into one code per glyph, maps a code to a character, and walks the style and glyph
 * record pairs of a static text.
 */
#include "LowCore/text/TextReading.h"

#include "LowCore/text/FontInfo.h"
#include "LowCore/text/Fonts.h"
#include "LowCore/text/Texts.h"
#include "LowCoreBase/base/Str.h"

namespace Model {

FontEncoding EncodingOf(const CDefineFont2Tag& font)
{
    // The code table's wide flag outranks the Shift-JIS flag, and a font without a code table
    // falls back to the font's own flags.
    if (font.m_CodeTable && font.m_CodeTable->m_FontFlagsWideCodes == 1)
        return FontEncoding::Wide;
    return font.m_FontFlagsShiftJIS ? FontEncoding::ShiftJis : FontEncoding::Ansi;
}

FontEncoding EncodingOf(const CFontInfoTag& info)
{
    if (info.m_FontFlagsWideCodes)
        return FontEncoding::Wide;
    return info.m_FontFlagsShiftJIS ? FontEncoding::ShiftJis : FontEncoding::Ansi;
}

std::vector<std::uint16_t> ReadFontCodes(const CFontCodeTableItem* table)
{
    std::vector<std::uint16_t> codes;
    if (!table || !table->m_Data)
        return codes;
    const CSWFStream& data = *table->m_Data;
    const std::uint8_t* bytes = data.GetData();
    const unsigned long size = data.GetSize();
    if (table->m_FontFlagsWideCodes == 1) {
        codes.reserve(size / 2);
        // Pairs are read low byte first, so bytes 0x41 0x00 give 0x0041; an odd last byte is
        // dropped.
        for (unsigned long i = 0; i + 1 < size; i += 2)
            codes.push_back(static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
    } else {
        codes.assign(bytes, bytes + size);
    }
    return codes;
}

char32_t FontCodeToChar(std::uint16_t code, FontEncoding encoding)
{
    // Only ANSI codes up to 0xFF go through the code page; a larger ANSI code, and every wide or
    // Shift-JIS code, comes back unchanged.
    if (encoding == FontEncoding::Ansi && code <= 0xFF)
        return Str::Windows1252ToUnicode(static_cast<unsigned char>(code));
    return code;
}

void ForEachTextRun(const CTextTag& text, const std::function<void(const TextRun&)>& visit)
{
    if (!text.m_TextRecords)
        return;
    const CTextRecordsItem& records = *text.m_TextRecords;
    // Items are taken in pairs from index 0, so an unpaired last item is never visited.
    for (int i = 0; i + 1 < records.GetSize(); i += 2) {
        const CSWFItem* style = records.GetItem(i);
        const CSWFItem* glyphs = records.GetItem(i + 1);
        if (!style || style->GetClassID() != ID_CTextRecordType1Item || !glyphs ||
            glyphs->GetClassID() != ID_CTextRecordType0Item)
            return;
        visit(TextRun{*static_cast<const CTextRecordType1Item*>(style), *static_cast<const CTextRecordType0Item*>(glyphs)});
    }
}

} // namespace Model
