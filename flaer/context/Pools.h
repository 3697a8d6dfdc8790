#pragma once

#include "LowCore/text/TextReading.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDefineFont2Tag;
class CFontCodeTableItem;
class CFontInfoTag;
class CGlyphShapeTableItem;

namespace Fla {
class CFla;
class CFolder;
class CSymbol;
}

namespace Tavro {

// Objects already converted, by key, so that each is converted once however often it
// is used. The values belong to the document.
template <class Key, class Value>
class CPool {
public:
    Value Find(const Key& key) const
    {
        const auto found = m_Map.find(key);
        return found == m_Map.end() ? Value() : found->second;
    }
    // True also for a key entered with no value: an object that could not be converted.
    bool Contains(const Key& key) const { return m_Map.count(key) != 0; }
    // False, and nothing changed, when the key is present.
    bool Add(const Key& key, Value value) { return m_Map.emplace(key, value).second; }
    void Clear() { m_Map.clear(); }
    std::size_t GetSize() const { return m_Map.size(); }

private:
    std::map<Key, Value> m_Map;
};

// A font as the texts of the movie use it: its character codes, name and style, and its
// glyphs as symbols once a text drawn as shapes needs them.
class CFont {
public:
    explicit CFont(std::uint16_t id) : m_FontId(id) {}

    void AdsorbInfo(const CDefineFont2Tag* tag);
    void AdsorbInfo(const CFontInfoTag* tag);
    void AdsorbCodeTable(const CFontCodeTableItem* table);
    // The code of glyph `index`; '?' beyond the table.
    wchar_t GetChar(std::size_t index) const;
    // The character glyph `index` stands for, read in the font's encoding; '?' beyond
    // the table.
    char32_t GetCharacter(std::size_t index) const;
    // The symbol of glyph `index`; the fallback glyph beyond the list.
    Fla::CSymbol* GetGlyph(std::size_t index) const;
    bool HasOutlines() const;

    // The movie's outlines, which the movie's document owns; null when the font has none.
    const CGlyphShapeTableItem* m_Outlines = nullptr;
    std::vector<Fla::CSymbol*> m_Glyphs;
    std::vector<wchar_t> m_Codes;
    std::string m_Name = "_sans";   // UTF-8
    std::uint16_t m_FontId;
    Fla::CSymbol* m_FallbackGlyph = nullptr;
    Model::FontEncoding m_Encoding = Model::FontEncoding::Ansi;
    // DefineFont3 outlines are drawn twenty times finer.
    bool m_FineOutlines = false;
    bool m_GlyphsMade = false;
    bool m_HasCodes = false;
    bool m_Bold = false;
    bool m_Italic = false;
};

// The fonts of a conversion, by font id; it owns them.
class CFontPool {
public:
    // The font of `id`, made when there is none yet.
    CFont* AddFont(std::uint16_t id);
    CFont* GetFont(std::uint16_t id) const;
    void Clear() { m_Fonts.clear(); }

private:
    std::map<std::uint16_t, std::unique_ptr<CFont>> m_Fonts;
};

// The library folders of the document being built, found or made by path.
class CFolderPool {
public:
    void SetDocument(Fla::CFla* document) { m_Document = document; }

    // The first folder under `parent` (null: the top level) named `name`, or null.
    Fla::CFolder* FindChild(Fla::CFolder* parent, const std::string& name) const;
    Fla::CFolder* MakeChild(Fla::CFolder* parent, const std::string& name);
    // The folder at the end of `path`, made where missing; null for an empty path.
    Fla::CFolder* Hire(const std::vector<std::string>& path);

private:
    Fla::CFla* m_Document = nullptr;
};

} // namespace Tavro
