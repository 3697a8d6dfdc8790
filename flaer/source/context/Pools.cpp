/*
 * Keeps the fonts and library folders a conversion builds up. A font record takes its name, style
 * and character codes from the DefineFont2, FontInfo and code-table tags met for its id, and the
 * font pool makes one record per id on first request. The folder pool finds or makes the library
 * folders along a path of names, reusing any folder that already exists under the same parent.
 */
#include "context/Pools.h"

#include "text/FontInfo.h"
#include "text/FontTables.h"
#include "text/Fonts.h"
#include "core/ModelSupport.h"
#include "movie/SWF.h"
#include "base/Str.h"
#include "movie/StringItems.h"
#include "document/Fla.h"
#include "timeline/Folder.h"

namespace Tavro {

namespace {

// Gives an empty name when the tag carries none; otherwise the bytes are decoded by the movie
// version of the tag itself.
std::string FontName(const CPascalStringItem* name, const CTag* tag)
{
    return name ? Str::DecodeMovieText(name->GetStr(), Model::SWFVersionOf(tag)) : std::string();
}

} // namespace

// A later tag overwrites the name and style. m_HasCodes is only ever set here, so once any tag
// reports codes the font keeps that flag.
void CFont::AdsorbInfo(const CDefineFont2Tag* tag)
{
    m_Name = FontName(tag->m_FontName.get(), tag);
    m_Bold = tag->m_FontFlagsBold != 0;
    m_Italic = tag->m_FontFlagsItalic != 0;
    if (tag->m_FontFlagsHasLayout || (tag->m_CodeTable && tag->m_CodeTable->m_FontFlagsWideCodes))
        m_HasCodes = true;
}

void CFont::AdsorbInfo(const CFontInfoTag* tag)
{
    m_Name = FontName(tag->m_FontName.get(), tag);
    m_Bold = tag->m_FontFlagsBold != 0;
    m_Italic = tag->m_FontFlagsItalic != 0;
    if (tag->m_FontFlagsWideCodes)
        m_HasCodes = true;
}

// Replaces the codes outright. Wide tables are read as little-endian pairs, so bytes 0x41 0x00
// give L'A', and an odd last byte is dropped. Narrow tables give one code per byte, and missing
// data gives no codes. Unlike AdsorbInfo, this resets m_HasCodes to the table's width.
void CFont::AdsorbCodeTable(const CFontCodeTableItem* table)
{
    m_Codes.clear();
    const CSWFStream* data = table->m_Data.get();
    const std::uint8_t* bytes = data ? data->GetData() : nullptr;
    const unsigned long size = data ? data->GetSize() : 0;
    const bool wide = table->m_FontFlagsWideCodes != 0;
    m_Codes.reserve(wide ? size / 2 : size);
    if (wide)
        for (unsigned long i = 0; i + 1 < size; i += 2)
            m_Codes.push_back(static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8)));
    else
        for (unsigned long i = 0; i < size; ++i)
            m_Codes.push_back(static_cast<wchar_t>(bytes[i]));
    m_HasCodes = wide;
}

wchar_t CFont::GetChar(std::size_t index) const
{
    // An index past the table, including any index on an empty table, reads as '?'.
    return index < m_Codes.size() ? m_Codes[index] : L'?';
}

Fla::CSymbol* CFont::GetGlyph(std::size_t index) const
{
    // Indexes past the glyph list fall back to m_FallbackGlyph.
    return index < m_Glyphs.size() ? m_Glyphs[index] : m_FallbackGlyph;
}

// The first call for an id creates the font, and later calls return the same pointer. The pool
// keeps ownership.
CFont* CFontPool::AddFont(std::uint16_t id)
{
    auto& font = m_Fonts[id];
    if (!font)
        font = std::make_unique<CFont>(id);
    return font.get();
}

// Unlike AddFont, this never creates a font; an unknown id gives null.
CFont* CFontPool::GetFont(std::uint16_t id) const
{
    const auto found = m_Fonts.find(id);
    return found == m_Fonts.end() ? nullptr : found->second.get();
}

// Searches linearly and matches the parent by its entry pointer; a null parent means the top
// level.
Fla::CFolder* CFolderPool::FindChild(Fla::CFolder* parent, const std::string& name) const
{
    const Fla::CLibEntry* parentEntry = parent ? &parent->m_Entry : nullptr;
    for (const auto& folder : m_Document->m_Folders)
        if (folder->m_Entry.m_Parent == parentEntry && folder->m_Name == name)
            return folder.get();
    return nullptr;
}

// Always fabricates a new folder without checking for an existing one of that name, so callers
// that want reuse go through Hire.
Fla::CFolder* CFolderPool::MakeChild(Fla::CFolder* parent, const std::string& name)
{
    Fla::CFolder* folder = m_Document->m_Folders.Fabricate();
    folder->m_Name = name;
    folder->m_Entry.m_Name = name;
    folder->m_Entry.m_Parent = parent ? &parent->m_Entry : nullptr;
    return folder;
}

// Descends one name at a time, so {"Sounds", "Loops"} finds or makes a top-level "Sounds" and then
// "Loops" inside it. An empty path gives null.
Fla::CFolder* CFolderPool::Hire(const std::vector<std::string>& path)
{
    Fla::CFolder* folder = nullptr;
    for (const std::string& name : path) {
        Fla::CFolder* child = FindChild(folder, name);
        folder = child ? child : MakeChild(folder, name);
    }
    return folder;
}

} // namespace Tavro
