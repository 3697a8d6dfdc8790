/*
 * Turns a movie font into a pooled CFont and, on demand, into one library symbol per glyph.
 * GetFont looks in the conversion's font pool first. Otherwise it finds the library item of that
 * id, and MakeFont fills a new pool entry from the DefineFont, DefineFont2 or DefineFont3 tag,
 * then from any DefineFontInfo tag. GetFontWithGlyphs adds MakeGlyphs, which draws each outline
 * through CShapeMigrator, either at once or later through a CGlyphDrawing. DefineFont3 glyphs get
 * the 0.05 scale on every layer, whichever way they are drawn.
 */
#include "flaer/migrators/text/FontMigrator.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/text/FontInfo.h"
#include "LowCore/text/Fonts.h"
#include "LowCoreBase/base/Interface.h"
#include "fla/document/Fla.h"
#include "fla/timeline/PicPage.h"
#include "flaer/context/Conversion.h"
#include "flaer/migrators/ShapeMigrator.h"
#include "flaer/migrators/Symbols.h"
#include "flaer/model/Library.h"
#include "flaer/model/RavuRizaSwf.h"

#include <memory>
#include <string>
#include <utility>

namespace Tavro {

namespace {

constexpr char kNoGlyphTable[] = "Font %ld doesn't have glyph table.";
constexpr char kBadGlyphName[] = "Bad glyph";
constexpr double kFont3Scale = 0.05;

// DefineFont3 outlines are drawn twenty times finer. An outline whose records bring new
// styles is drawn on further layers, which take the same scale.
void ScaleGlyph(const Fla::CPicLayerList& layers)
{
    // The scale is set, not multiplied, and only on the first frame of each layer.
    for (std::size_t i = 0; i < layers.GetSize(); ++i) {
        Fla::CPicFrame* frame = layers[i]->GetFirstFrame();
        frame->m_Matrix.m_ScaleX = kFont3Scale;
        frame->m_Matrix.m_ScaleY = kFont3Scale;
    }
}

// What the glyphs of one font drawn as they are written share.
struct GlyphLook {
    // The layer name handed to DrawGlyph, and whether the font's outlines need ScaleGlyph.
    std::string layerName;
    bool fine = false;
};

// A glyph symbol drawn when the document writes it, from the movie's outline.
class CGlyphDrawing : public Fla::CTimelineDrawing {
public:
    // One GlyphLook is made per MakeGlyphs call and shared by all of that font's deferred glyphs.
    CGlyphDrawing(const CShapeItem* outline, std::shared_ptr<const GlyphLook> look)
        : m_Outline(outline), m_Look(std::move(look))
    {}

    void Draw(Fla::CPicLayerList& layers) override
    {
        // Drawing and then scaling here matches the immediate path in MakeGlyphs, so a glyph comes
        // out the same either way.
        CShapeMigrator::DrawGlyph(layers, m_Outline, m_Look->layerName);
        if (m_Look->fine)
            ScaleGlyph(layers);
    }
    // A glyph is one shape.
    bool PlacesSymbols() const override { return false; }

private:
    // Not owned; it must stay valid until Draw runs.
    const CShapeItem* m_Outline; // the movie's
    std::shared_ptr<const GlyphLook> m_Look;
};

} // namespace

// A second call for the same id returns the pooled font. The entry is added before any tag is
// read, so a font whose tag is null or of another code still exists, only empty.
CFont* CFontMigrator::MakeFont(const RavuRiza::CFontLibItem* item)
{
    const auto id = static_cast<std::uint16_t>(item->GetID());
    if (CFont* font = m_Conversion->m_FontPool.GetFont(id))
        return font;
    CFont& font = *m_Conversion->m_FontPool.AddFont(id);
    const CTag* tag = item->GetTag();
    // A null tag counts as code 0 and falls to the default case.
    switch (tag ? tag->m_TagCode : 0) {
    case SwfTag::DefineFont2:
        if (const auto* font2 = dyn_cast<const CDefineFont2Tag>(tag))
            DistillFont2(font, *font2);
        break;
    case SwfTag::DefineFont3:
        // DefineFont3 is read through the same tag class as DefineFont2.
        if (const auto* font3 = dyn_cast<const CDefineFont2Tag>(tag))
            DistillFont3(font, *font3);
        break;
    case SwfTag::DefineFont:
        if (const auto* font1 = dyn_cast<const CDefineFontTag>(tag))
            DistillFont(font, *font1);
        break;
    default:
        break;
    }
    // The info tag is taken after the definition tag, so its AdsorbInfo and code table come
    // second.
    const CTag* info = item->m_InfoTag;
    if (info && (info->m_TagCode == SwfTag::DefineFontInfo || info->m_TagCode == SwfTag::DefineFontInfo2))
        if (const auto* infoTag = dyn_cast<const CFontInfoTag>(info))
            DistillFontInfo(font, *infoTag);
    return &font;
}

void CFontMigrator::DistillFont(CFont& font, const CDefineFontTag& tag)
{
    // Only outlines are taken from a DefineFont.
    font.m_Outlines = tag.m_GlyphShapeTable.get();
}

void CFontMigrator::DistillFont2(CFont& font, const CDefineFont2Tag& tag)
{
    font.AdsorbInfo(&tag);
    if (tag.m_CodeTable)
        font.AdsorbCodeTable(tag.m_CodeTable.get());
    font.m_Outlines = tag.m_GlyphShapeTable.get();
}

void CFontMigrator::DistillFont3(CFont& font, const CDefineFont2Tag& tag)
{
    DistillFont2(font, tag);
    // MakeGlyphs reads this flag to scale every glyph.
    font.m_FineOutlines = true;
}

void CFontMigrator::DistillFontInfo(CFont& font, const CFontInfoTag& tag)
{
    font.AdsorbInfo(&tag);
    // DefineFontInfo2 is a DefineFontInfo with a language code.
    if (const auto* info = dyn_cast<const CDefineFontInfoTag>(&tag); info && info->m_CodeTable)
        font.AdsorbCodeTable(info->m_CodeTable.get());
}

// The flag is set before any work, so the placeholder path is also taken only once per font.
void CFontMigrator::MakeGlyphs(CFont& font)
{
    if (font.m_GlyphsMade)
        return;
    font.m_GlyphsMade = true;
    const CGlyphShapeTableItem* glyphs = font.m_Outlines;
    CConversion& conversion = *m_Conversion;
    const CFontTuning& options = conversion.GetTuning().font;
    Fla::CFolder* folder = nullptr;
    if (options.createFolderForFontInLib)
        folder = conversion.m_FolderPool.Hire({options.GetLibFolder(), "Font " + std::to_string(font.m_FontId)});
    const auto makeSymbol = [&](const std::string& name) {
        Fla::CSymbol* symbol = conversion.GetDocument()->m_Symbols.Fabricate();
        symbol->m_Entry.m_Name = name;
        symbol->m_Entry.m_Entry.m_Name = name;
        if (folder)
            symbol->m_Entry.m_Entry.m_Parent = &folder->m_Entry;
        return symbol;
    };
    const int count = glyphs ? glyphs->GetSize() : 0;
    // A missing or empty glyph table leaves m_Glyphs with exactly one entry, the placeholder.
    if (count <= 0) {
        conversion.GetInterface()->SendWarning(kNoGlyphTable, static_cast<long>(font.m_FontId));
        Fla::CSymbol* placeholder = makeSymbol(kBadGlyphName);
        // One empty layer with one blank frame, as an author's empty symbol has.
        FirstLayerOf(conversion, *placeholder)->GetFirstFrame();
        font.m_Glyphs.assign(1, placeholder);
        return;
    }
    // Index i stays glyph i. Entries without an outline stay null.
    font.m_Glyphs.assign(static_cast<std::size_t>(count), nullptr);
    // A font's glyphs can outnumber everything else of the document: where the
    // conversion allows, those that draw alone are held as the movie's outlines until
    // the document writes them.
    std::shared_ptr<const GlyphLook> later;
    // A null `later` sends every glyph through the immediate branch.
    if (conversion.DrawsGlyphsWhenWritten())
        later = std::make_shared<const GlyphLook>(
            GlyphLook{conversion.GetTuning().shape.compoundShapeLayerName, font.m_FineOutlines});
    for (int i = 0; i < count; ++i) {
        // An entry that holds no outline gets no symbol, so that nothing places it.
        const CShapeItem* outline = glyphs->GetGlyph(i);
        if (!outline)
            continue;
        Fla::CSymbol* symbol = makeSymbol("Glyph " + std::to_string(i));
        // Only outlines that DrawsAlone accepts are deferred; the others are migrated now and
        // scaled at once.
        if (later && CShapeMigrator::DrawsAlone(outline)) {
            symbol->m_Timeline.DrawLater(std::make_unique<CGlyphDrawing>(outline, later));
        } else {
            CShapeMigrator::MigrateToSymbol(&conversion, symbol, outline);
            if (font.m_FineOutlines)
                ScaleGlyph(symbol->m_Timeline.GetLayers());
        }
        font.m_Glyphs[static_cast<std::size_t>(i)] = symbol;
    }
}

// Null when GetFont finds no font; otherwise the font, with its glyphs made if they were not
// already.
const CFont* GetFontWithGlyphs(CConversion* conversion, std::uint16_t id)
{
    CFont* font = GetFont(conversion, id);
    if (font)
        CFontMigrator(conversion).MakeGlyphs(*font);
    return font;
}

// Null when there is no model, no library item of that id, or an item that is not a font.
CFont* GetFont(CConversion* conversion, std::uint16_t id)
{
    if (CFont* font = conversion->m_FontPool.GetFont(id))
        return font;
    const RavuRiza::CRavuRizaSwf* model = conversion->GetModel();
    const RavuRiza::CLibItem* item = model ? model->m_Library->FindByID(id) : nullptr;
    if (!item || item->GetType() != RavuRiza::kFontItem)
        return nullptr;
    // The type check above is what makes this cast hold.
    return CFontMigrator(conversion).MakeFont(static_cast<const RavuRiza::CFontLibItem*>(item));
}

} // namespace Tavro
