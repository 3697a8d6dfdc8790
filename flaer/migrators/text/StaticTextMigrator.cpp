/*
 * Converts a static text tag into the document, either as a static text field or as tinted
 * instances of the font's glyph symbols, and decides where the result lands. Migrate first places
 * a symbol already pooled for the character id. Otherwise it picks a target frame: the migrator's
 * own frame when the text may go straight, or the first frame of a new "Text " symbol placed
 * there. A text matrix that scales or turns adds one more nested symbol that carries that matrix.
 * CStaticTextToTextMigrator keeps a running State across the tag's runs and opens a new piece
 * whenever that state changes, while CStaticTextToShapeMigrator walks the same runs with a pen
 * position.
 */
#include "flaer/migrators/text/StaticTextMigrator.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/text/TextReading.h"
#include "LowCore/text/Texts.h"
#include "LowCoreBase/base/Str.h"
#include "fla/document/Fla.h"
#include "fla/instance/PlaceSymbol.h"
#include "fla/placement/PicText.h"
#include "fla/timeline/PicPage.h"
#include "flaer/context/Conversion.h"
#include "flaer/context/FrameMigrator.h"
#include "flaer/migrators/Records.h"
#include "flaer/migrators/ScriptMigration.h"
#include "flaer/migrators/Symbols.h"
#include "flaer/migrators/text/FontMigrator.h"
#include "flaer/migrators/text/TextPieces.h"
#include "flaer/model/Library.h"
#include "flaer/model/Scene.h"

namespace Tavro {

namespace {

// Static texts of staticTextMode: as text fields, as text where the fonts carry
// character codes, as text where a font has no outlines; any other mode as glyphs.
enum : std::uint8_t { kModeText = 0, kModeTextWithCodes = 2, kModeTextWithoutOutlines = 3 };

// A pure translation (or no matrix at all).
bool IsTranslation(const MatrixFields* matrix)
{
    // A null matrix counts as a pure translation, so a text or placement without one can still go
    // straight; the translation values themselves are not checked.
    return !matrix || (!matrix->GetHasScale() && !matrix->GetHasRotate());
}

bool AsText(CConversion* conversion, const CTextTag& tag)
{
    const std::uint8_t mode = conversion->GetTuning().text.staticTextMode;
    // A mode outside the three returns false before any font is looked at, so the text becomes
    // glyphs.
    if (mode != kModeText && mode != kModeTextWithCodes && mode != kModeTextWithoutOutlines)
        return false;
    bool everyFontHasCodes = true;
    bool someFontLacksOutlines = false;
    // Runs without a font record, or whose font id GetFont does not resolve, are skipped. A tag
    // that names no known font therefore keeps everyFontHasCodes true and someFontLacksOutlines
    // false, so mode 2 gives text and mode 3 gives glyphs.
    Model::ForEachTextRun(tag, [&](const Model::TextRun& run) {
        if (!run.style.m_StyleFlagsHasFont)
            return;
        const CFont* font = GetFont(conversion, run.style.m_FontId);
        if (!font)
            return;
        everyFontHasCodes = everyFontHasCodes && !font->m_Codes.empty();
        someFontLacksOutlines = someFontLacksOutlines || !font->HasOutlines();
    });
    // Example: in mode 3, a tag with two fonts where only the second lacks outlines returns true;
    // in mode 2, the same tag returns true only if both fonts have codes.
    switch (mode) {
    case kModeText: return true;
    case kModeTextWithCodes: return everyFontHasCodes;
    default: return someFontLacksOutlines;
    }
}

// A symbol named `name` for text `item`, in the folder for texts when the options ask.
Fla::CSymbol* MakeAuxiliarySymbol(CConversion& conversion, const RavuRiza::CLibItem& item, const std::string& name)
{
    const CTextTuning& options = conversion.GetTuning().text;
    Fla::CSymbol* symbol = conversion.GetDocument()->m_Symbols.Fabricate();
    // The symbol is pooled under the text's character id, the same key that Migrate checks with
    // Find before making anything.
    conversion.m_SymbolPool.Add(static_cast<std::uint16_t>(item.GetID()), symbol);
    symbol->m_Entry.m_Name = name;
    // The name is set both on the symbol entry and on its nested library entry.
    symbol->m_Entry.m_Entry.m_Name = name;
    symbol->m_Entry.m_SymbolType = Fla::CDocumentPage::MovieClip;
    // When the option is set but no folder can be hired, the symbol stays without a parent folder.
    if (options.createFolderForTextInLib)
        if (Fla::CFolder* home = conversion.m_FolderPool.Hire({options.GetLibFolder()}))
            symbol->m_Entry.m_Entry.m_Parent = &home->m_Entry;
    return symbol;
}

// An instance of the text's symbol in the migrator's frame, with the placement's state
// and clip events.
void PlaceSymbol(const CFrameMigrator& migrator, Fla::CSymbol* symbol)
{
    // Without a frame nothing is placed, but a symbol the caller made stays in the pool.
    if (!migrator.m_Frame)
        return;
    const CConversion& conversion = *migrator.m_Conversion;
    auto instance = std::make_unique<Fla::CPicSprite>();
    instance->m_Symbol = &symbol->m_Resource;
    // Without a PlaceObject the instance keeps its default matrix and gets no script.
    if (const RavuRiza::CPlaceObject* placement = migrator.m_PlaceObject) {
        DistillPlaceObjectForSymbol(instance.get(), placement);
        // Clip actions become script source, using the script tuning, the conversion's interface
        // and the movie's SWF version.
        if (placement->GetClipActions())
            instance->m_Script.m_Source =
                DistillClipAction(conversion.GetTuning().script.scriptTuning, placement->GetClipActions(),
                                  conversion.GetInterface(), conversion.GetSwfVersion());
    }
    migrator.m_Frame->m_Placements.Add(std::move(instance));
}

Fla::CPicFrame* FirstFrameOf(const CConversion& conversion, Fla::CSymbol* symbol)
{
    // Expects FirstLayerOf to return a layer for every symbol made here, because its result is
    // used without a null check.
    return FirstLayerOf(conversion, *symbol)->GetFirstFrame();
}

bool CanGoStraight(const CFrameMigrator& migrator, const CTextTag& tag)
{
    // Going straight needs all of these: the library option off, a frame that accepts inserts, an
    // existing placement, translation-only matrices on both the text and the placement, and no
    // instance name, clip actions or colour transform, since only an instance can carry those.
    const RavuRiza::CPlaceObject* placement = migrator.m_PlaceObject;
    // A tweened or exported text needs its symbol.
    return !migrator.m_Conversion->GetTuning().text.textToLibrary && migrator.CanInsertToFrame() &&
           IsTranslation(tag.m_TextMatrix.get()) && placement && IsTranslation(placement->m_Matrix) &&
           placement->GetName().empty() && !placement->GetClipActions() && !placement->GetColorTransform();
}

} // namespace

bool CStaticTextMigrator::Migrate(CFrameMigrator& migrator, const CTextTag& tag)
{
    CConversion& conversion = *migrator.m_Conversion;
    const CTextTuning& options = conversion.GetTuning().text;
    const RavuRiza::CLibItem& item = *migrator.m_Item;
    const auto id = static_cast<std::uint16_t>(item.GetID());
    // With text disabled nothing is made, and false keeps the id out of the detector's drawn set.
    if (!options.textEnabled)
        return false;
    // A symbol already pooled for this id is only placed again, and false is returned because the
    // text still lives in that symbol.
    if (Fla::CSymbol* pooled = conversion.m_SymbolPool.Find(id)) {
        PlaceSymbol(migrator, pooled);
        return false;
    }
    // Decided before any symbol is made, from the fonts of the tag's runs only.
    const bool asText = AsText(&conversion, tag);

    const bool straight = CanGoStraight(migrator, tag);
    Fla::CPicFrame* target = migrator.m_Frame;
    // x and y accumulate the text's origin in the target frame, in twips, held in 64 bits until
    // ClampTwips narrows them.
    std::int64_t x = 0;
    std::int64_t y = 0;
    if (straight) {
        // Going straight, the placement's translation moves into the text's own coordinates,
        // because no instance is there to carry it.
        if (const MatrixFields* matrix = migrator.m_PlaceObject->m_Matrix) {
            x = matrix->m_TranslateX;
            y = matrix->m_TranslateY;
        }
    } else {
        // Otherwise the placement's matrix stays on the instance of a new "Text " symbol, and the
        // text is drawn at the origin of that symbol's first frame.
        Fla::CSymbol* symbol = MakeSymbol(conversion, item, "Text ", Fla::CDocumentPage::MovieClip,
                                          options.createFolderForTextInLib, options.GetLibFolder());
        PlaceSymbol(migrator, symbol);
        target = FirstFrameOf(conversion, symbol);
    }

    // Example: a straight placement at (100, 200) with a text matrix translating by (20, 30) gives
    // x = 120 and y = 230 for the field or the glyph pen.
    if (const CMatrixItem* matrix = tag.m_TextMatrix.get()) {
        if (IsTranslation(matrix)) {
            x += matrix->m_TranslateX;
            y += matrix->m_TranslateY;
        } else {
            // The text's own scale or turn stays with an instance of a symbol of its own.
            Fla::CSymbol* inner = MakeAuxiliarySymbol(conversion, item, "Text " + std::to_string(id) + " - without matrix");
            auto instance = std::make_unique<Fla::CPicSprite>();
            instance->m_Symbol = &inner->m_Resource;
            DistillMatrix(&instance->m_Matrix, matrix);
            // The sum is clamped because x and y are 64-bit while the matrix holds 32-bit twips.
            instance->m_Matrix.m_TranslateX = ClampTwips(x + matrix->m_TranslateX);
            instance->m_Matrix.m_TranslateY = ClampTwips(y + matrix->m_TranslateY);
            target->m_Placements.Add(std::move(instance));
            target = FirstFrameOf(conversion, inner);
            x = y = 0;
        }
    }

    // A field with no pieces comes back null, and the text falls through to glyph shapes in the
    // same target.
    if (asText) {
        if (std::unique_ptr<Fla::CPicText> field = CStaticTextToTextMigrator(&conversion).Migrate(tag)) {
            field->m_Matrix.m_TranslateX = ClampTwips(x);
            field->m_Matrix.m_TranslateY = ClampTwips(y);
            target->m_Placements.Add(std::move(field));
            // The return tells the detector whether the text sits directly in the frame rather
            // than in a symbol.
            return straight;
        }
    }
    // Reached for the glyph modes, and for a text mode whose field held no characters.
    CStaticTextToShapeMigrator(&conversion).Migrate(target, tag, x, y);
    return straight;
}

std::unique_ptr<Fla::CPicText> CStaticTextToTextMigrator::Migrate(const CTextTag& tag)
{
    auto field = std::make_unique<Fla::CPicText>();
    // Resets the per-call state. m_Text points into the field owned by `field` only while this
    // call runs and is cleared before returning.
    m_Text = field.get();
    m_Piece = nullptr;
    m_State = State();
    field->m_TextKind = Fla::CPicText::kStaticText;
    // The right edge is widened by staticTextBoxExpansion, summed in 64 bits before SetBounds
    // clamps it to the 32-bit range.
    if (const CRectItem* bounds = tag.m_TextBounds.get())
        SetBounds(field->m_Bounds, bounds->m_Xmin,
                  std::int64_t(bounds->m_Xmax) + m_Conversion->GetTuning().text.staticTextBoxExpansion, bounds->m_Ymin,
                  bounds->m_Ymax);
    const bool tryAnsi = m_Conversion->GetTuning().text.tryAnsi;
    Model::ForEachTextRun(tag, [&](const Model::TextRun& run) {
        const CTextRecordType1Item& style = run.style;
        bool changed = false;
        // newLine describes only the current record. It is cleared on every run and set again only
        // by a changed Y offset.
        m_State.newLine = false;
        if (style.m_TextColor) {
            // Every record that names a colour counts as a change.
            m_State.color = style.m_TextColor.get();
            changed = true;
        }
        if (style.m_StyleFlagsHasFont) {
            CFont* font = GetFont(m_Conversion, style.m_FontId);
            // A font record that repeats the current font and height does not by itself start a
            // piece.
            changed = changed || font != m_State.font || style.m_TextHeight != m_State.height;
            m_State.font = font;
            m_State.height = style.m_TextHeight;
        }
        // Only a Y offset that differs from the last one counts as a new line. An X offset alone,
        // or one given with an unchanged Y, sets no indent.
        if (style.m_StyleFlagsHasYOffset && style.m_YOffset != m_State.y) {
            m_State.y = style.m_YOffset;
            m_State.newLine = true;
            m_State.xSet = style.m_StyleFlagsHasXOffset != 0;
            if (m_State.xSet)
                m_State.x = style.m_XOffset;
            changed = true;
        }
        // The first run always opens a piece, even when its record changes nothing.
        if (changed || !m_Piece)
            StartPiece();
        // Characters are decoded with the font current at this run; before any font is known, each
        // glyph becomes '?'.
        m_Piece = AppendTextToPiece(m_Text, m_Piece, GlyphToStr(m_State.font, run.glyphs, tryAnsi));
    });
    // Drops the pieces left empty, such as one opened for a run that has no glyphs.
    RemoveEmptyPieces(m_Text);
    m_Text = nullptr;
    m_Piece = nullptr;
    if (field->m_Pieces.IsEmpty())
        return nullptr;
    return field;
}

void CStaticTextToTextMigrator::StartPiece()
{
    // The line break goes at the end of the previous piece, and only when one exists, so a text
    // that opens with a Y offset gets no leading break.
    if (m_Piece && m_State.newLine) {
        m_State.newLine = false;
        m_Piece = AppendBreak(m_Text, m_Piece, "\r\n");
    }
    // Each new piece starts opaque black through AddPiece and then takes the whole current state,
    // not only what changed.
    m_Piece = AddPiece(m_Text);
    if (m_State.color)
        DistillColor(&m_Piece->m_Color, m_State.color);
    if (const CFont* font = m_State.font) {
        m_Piece->m_Font = font->m_Name;
        m_Piece->m_Size = m_State.height;
        if (font->m_Bold)
            m_Piece->m_Flags |= Fla::CTextPiece::Bold;
        if (font->m_Italic)
            m_Piece->m_Flags |= Fla::CTextPiece::Italic;
    }
    // The X offset becomes the indent of the first piece after the line change only, and xSet is
    // cleared so later pieces on that line do not repeat it. ParagraphValue clamps a negative
    // offset to 0.
    if (m_State.xSet) {
        m_Piece->m_Indent = ParagraphValue(m_State.x);
        m_State.xSet = false;
    }
}

void CStaticTextToShapeMigrator::Migrate(Fla::CPicFrame* frame, const CTextTag& tag, std::int64_t x0, std::int64_t y0)
{
    // Font, height, pen and colour carry over from run to run, because each record states only
    // what changes; the colour starts opaque black.
    const CFont* font = nullptr;
    std::int64_t penX = x0;
    std::int64_t penY = y0;
    std::uint16_t height = 0;
    Fla::CColor color(0, 0, 0, 255);
    Model::ForEachTextRun(tag, [&](const Model::TextRun& run) {
        const CTextRecordType1Item& style = run.style;
        // An id without glyphs gives a null font, and the runs that use it draw nothing and leave
        // the pen where their offsets put it.
        if (style.m_StyleFlagsHasFont) {
            font = GetFontWithGlyphs(m_Conversion, style.m_FontId);
            height = style.m_TextHeight;
        }
        // Offsets are absolute from the text origin (x0, y0), not relative to the current pen.
        if (style.m_StyleFlagsHasXOffset)
            penX = x0 + style.m_XOffset;
        if (style.m_StyleFlagsHasYOffset)
            penY = y0 + style.m_YOffset;
        if (style.m_TextColor)
            DistillColor(&color, style.m_TextColor.get());
        if (!font)
            return;
        // Glyph symbols are scaled as shapes drawn on a 1024-unit square; for example, a height of
        // 240 gives a scale of 0.234375.
        const double scale = height / 1024.0;
        for (int i = 0; i < run.glyphs.GetSize(); ++i) {
            // An item that is not a glyph entry is skipped without moving the pen.
            const auto* entry = dyn_cast<const CGlyphEntryItem>(run.glyphs.GetItem(i));
            if (!entry)
                continue;
            const CGlyphEntryItem& glyph = *entry;
            // A glyph that has no symbol (outside the font, or without an outline)
            // is never placed; the pen still moves on.
            if (const Fla::CSymbol* symbol = font->GetGlyph(glyph.m_GlyphIndex)) {
                auto instance = std::make_unique<Fla::CPicSymbol>();
                instance->m_Symbol = &symbol->m_Resource;
                instance->MoveTo(ClampTwips(penX), ClampTwips(penY));
                instance->m_Matrix.m_ScaleX = scale;
                instance->m_Matrix.m_ScaleY = scale;
                // Setting every multiplier to zero and adding the colour paints the whole glyph in
                // the text colour, whatever the symbol's own fill.
                instance->m_ColorEffect = Fla::CPlaceSymbol::kAdvancedColorEffect;
                Fla::CColorTransform& tint = instance->m_ColorTransform;
                tint.m_RedMultiplier = tint.m_GreenMultiplier = tint.m_BlueMultiplier = tint.m_AlphaMultiplier = 0;
                tint.m_RedAddition = color.m_Red;
                tint.m_GreenAddition = color.m_Green;
                tint.m_BlueAddition = color.m_Blue;
                tint.m_AlphaAddition = color.m_Alpha;
                frame->m_Placements.Add(std::move(instance));
            }
            // The advance is added unscaled, in the same twips as the offsets.
            penX += glyph.m_GlyphAdvance;
        }
    });
}

std::string GlyphToStr(const CFont* font, const CTextRecordType0Item& glyphs, bool tryAnsi)
{
    std::wstring characters;
    for (int i = 0; i < glyphs.GetSize(); ++i) {
        const auto* entry = dyn_cast<const CGlyphEntryItem>(glyphs.GetItem(i));
        // '?' stands for a missing font or an item that is not a glyph entry.
        char32_t c = U'?';
        if (font && entry) {
            const std::uint32_t index = entry->m_GlyphIndex;
            // With tryAnsi, only the low 8 bits of GetChar's code are kept and read through
            // Windows-1252.
            c = tryAnsi ? Str::Windows1252ToUnicode(static_cast<unsigned char>(font->GetChar(index) & 0xFF))
                        : font->GetCharacter(index);
            // A zero code would end the text where a reader takes it for a C string.
            if (c == 0)
                c = U'?';
        }
        characters += static_cast<wchar_t>(c);
    }
    // The wide string is converted to UTF-8 once, after all glyphs have been read.
    return Str::ConvertUnicodeToUtf8(characters);
}

} // namespace Tavro
