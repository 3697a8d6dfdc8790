/*
 * Implements the font and folder bookkeeping of a conversion. A CFont takes its name, style and
 * encoding from a DefineFont2 or FontInfo tag and its codes from a code table. Lookups past the
 * end give '?' or the fallback glyph. CFontPool makes each font on first request by id and owns
 * it. CFolderPool matches folders by parent entry and name, so Hire walks a path and makes only
 * the folders that are missing.
 */
#include "flaer/context/Pools.h"

#include "LowCore/core/ModelSupport.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/movie/StringItems.h"
#include "LowCore/text/FontInfo.h"
#include "LowCore/text/FontTables.h"
#include "LowCore/text/Fonts.h"
#include "LowCoreBase/base/Str.h"
#include "fla/document/Fla.h"
#include "fla/timeline/Folder.h"

namespace Tavro {

namespace {

std::string FontName(const CPascalStringItem* name, const CTag* tag)
{
    // A font with no name gives an empty string; otherwise the name is decoded as movie text of
    // the tag's SWF version.
    return name ? Str::DecodeMovieText(name->GetStr(), Model::SWFVersionOf(tag)) : std::string();
}

} // namespace

void CFont::AdsorbInfo(const CDefineFont2Tag* tag)
{
    m_Name = FontName(tag->m_FontName.get(), tag);
    m_Bold = tag->m_FontFlagsBold != 0;
    m_Italic = tag->m_FontFlagsItalic != 0;
    m_Encoding = Model::EncodingOf(*tag);
    // Layout data or wide codes set the flag; it is never cleared here, so an earlier true value
    // survives.
    if (tag->m_FontFlagsHasLayout || (tag->m_CodeTable && tag->m_CodeTable->m_FontFlagsWideCodes))
        m_HasCodes = true;
}

void CFont::AdsorbInfo(const CFontInfoTag* tag)
{
    m_Name = FontName(tag->m_FontName.get(), tag);
    m_Bold = tag->m_FontFlagsBold != 0;
    m_Italic = tag->m_FontFlagsItalic != 0;
    m_Encoding = Model::EncodingOf(*tag);
    if (tag->m_FontFlagsWideCodes)
        m_HasCodes = true;
}

void CFont::AdsorbCodeTable(const CFontCodeTableItem* table)
{
    const std::vector<std::uint16_t> codes = Model::ReadFontCodes(table);
    m_Codes.assign(codes.begin(), codes.end());
    // Unlike AdsorbInfo, this sets the flag either way. A wide table switches the encoding to
    // Wide, while a narrow one leaves the encoding as it was.
    m_HasCodes = table->m_FontFlagsWideCodes == 1;
    if (m_HasCodes)
        m_Encoding = Model::FontEncoding::Wide;
}

wchar_t CFont::GetChar(std::size_t index) const
{
    return index < m_Codes.size() ? m_Codes[index] : L'?';
}

char32_t CFont::GetCharacter(std::size_t index) const
{
    // The stored code is narrowed to 16 bits before it is read in the font's encoding.
    return index < m_Codes.size() ? Model::FontCodeToChar(static_cast<std::uint16_t>(m_Codes[index]), m_Encoding) : U'?';
}

Fla::CSymbol* CFont::GetGlyph(std::size_t index) const
{
    return index < m_Glyphs.size() ? m_Glyphs[index] : m_FallbackGlyph;
}

bool CFont::HasOutlines() const
{
    return m_Outlines && m_Outlines->GetSize() > 0;
}

CFont* CFontPool::AddFont(std::uint16_t id)
{
    // operator[] inserts an empty pointer for a new id, which is filled below; a repeated id
    // returns the existing font unchanged.
    auto& font = m_Fonts[id];
    if (!font)
        font = std::make_unique<CFont>(id);
    return font.get();
}

CFont* CFontPool::GetFont(std::uint16_t id) const
{
    const auto found = m_Fonts.find(id);
    return found == m_Fonts.end() ? nullptr : found->second.get();
}

Fla::CFolder* CFolderPool::FindChild(Fla::CFolder* parent, const std::string& name) const
{
    const Fla::CLibEntry* parentEntry = parent ? &parent->m_Entry : nullptr;
    // Matches on the parent entry's address. A top-level folder has a null parent, so a null
    // parent searches only the top level. The search runs over every folder of the document.
    for (const auto& folder : m_Document->m_Folders)
        if (folder->m_Entry.m_Parent == parentEntry && folder->m_Name == name)
            return folder.get();
    return nullptr;
}

Fla::CFolder* CFolderPool::MakeChild(Fla::CFolder* parent, const std::string& name)
{
    Fla::CFolder* folder = m_Document->m_Folders.Fabricate();
    folder->m_Name = name;
    folder->m_Entry.m_Name = name;
    // FindChild later matches on this entry address.
    folder->m_Entry.m_Parent = parent ? &parent->m_Entry : nullptr;
    return folder;
}

Fla::CFolder* CFolderPool::Hire(const std::vector<std::string>& path)
{
    Fla::CFolder* folder = nullptr;
    // For path {a, b} with only a present, the first step finds a and the second makes b under it;
    // the same path asked again finds both.
    for (const std::string& name : path) {
        Fla::CFolder* child = FindChild(folder, name);
        folder = child ? child : MakeChild(folder, name);
    }
    return folder;
}

} // namespace Tavro
