/*
 * Converts a DefineEditText into a text field placed on the current frame. Migrate applies the
 * placement's matrix and name to the field that DistillText returns. DistillText sets bounds,
 * kind, line mode and flags, then fills pieces from plain text (BuildPlain) or from HTML
 * (BuildHtml). BuildHtml walks the HTML with a font stack, a format stack, bold and italic
 * counters, and the current alignment and link. ApplyTag changes that state, and SaveState stamps
 * it onto each new piece. BuildHtml resets this state on every call, while m_Reported keeps
 * growing, so a missing font id is warned about only once per migrator.
 */
#include "flaer/migrators/text/DynamicTextMigrator.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/ModelSupport.h"
#include "LowCore/text/EditText.h"
#include "LowCoreBase/base/Interface.h"
#include "LowCoreBase/base/Str.h"
#include "fla/placement/PicText.h"
#include "flaer/context/Conversion.h"
#include "flaer/context/FrameMigrator.h"
#include "flaer/log/LogStrings.h"
#include "flaer/migrators/Records.h"
#include "flaer/migrators/text/FontMigrator.h"
#include "flaer/migrators/text/HtmlReader.h"
#include "flaer/migrators/text/TextPieces.h"
#include "flaer/model/Library.h"
#include "flaer/model/Scene.h"

#include <algorithm>

namespace Tavro {

namespace {

// Twips of the field's frame that the document draws inside its bounds.
constexpr std::int64_t kFieldInset = 40;
// Sizes a tag of the HTML may give: one point up to the largest 16-bit size.
constexpr std::int64_t kMinSize = 20;
// 65535 twips is the largest value a 16-bit piece size holds.
constexpr std::int64_t kMaxSize = 0xFFFF;
// Paragraph values of the HTML beyond this many pixels are clamped before they turn
// into twips.
constexpr std::int64_t kMaxPixels = 0xFFFF;

constexpr std::uint8_t kLineSingle = 0;
constexpr std::uint8_t kLinePassword = 4;
constexpr std::uint8_t kLineMultiline = 16;
constexpr std::uint8_t kLineWrapped = 24;

// Alignments run from 0 to 3; a tag value above this falls back to the default.
constexpr std::uint8_t kAlignJustify = 3;

// Only ASCII letters change; other bytes, UTF-8 included, pass through unchanged.
std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Names of tags and attributes compare without regard to case.
bool IsTag(const Html::CHtmlReader& reader, const char* name)
{
    return Upper(reader.GetTagName()) == name;
}

bool IsAttr(const Html::CHtmlReader& reader, const char* name)
{
    return Upper(reader.GetAttrName()) == name;
}

} // namespace

void CDynamicTextMigrator::Migrate()
{
    // A missing item, or one that is not an edit text, places nothing.
    const auto* tag = dyn_cast<const CDefineEditTextTag>(m_Migrator.m_Item ? m_Migrator.m_Item->GetTag() : nullptr);
    if (!tag)
        return;
    std::unique_ptr<Fla::CPicText> field = DistillText(*tag);
    // A null field (one left with no pieces) or a missing frame places nothing.
    if (!field || !m_Migrator.m_Frame)
        return;
    if (const RavuRiza::CPlaceObject* placement = m_Migrator.m_PlaceObject) {
        // Without a matrix the field keeps its default; an empty placement name leaves the
        // instance unnamed.
        if (placement->m_Matrix)
            DistillMatrix(&field->m_Matrix, placement->m_Matrix);
        if (!placement->GetName().empty())
            field->m_InstanceName = placement->GetName();
    }
    m_Migrator.m_Frame->m_Placements.Add(std::move(field));
}

std::unique_ptr<Fla::CPicText> CDynamicTextMigrator::DistillText(const CDefineEditTextTag& tag)
{
    auto field = std::make_unique<Fla::CPicText>();
    if (const CRectItem* bounds = tag.m_Bounds.get())
        SetBounds(field->m_Bounds, std::int64_t(bounds->m_Xmin) + kFieldInset, std::int64_t(bounds->m_Xmax) - kFieldInset,
                  std::int64_t(bounds->m_Ymin) + kFieldInset, std::int64_t(bounds->m_Ymax) - kFieldInset);
    const bool readOnly = Model::IsSet(tag.m_ReadOnly);
    field->m_TextKind = readOnly ? Fla::CPicText::kReadOnlyText : Fla::CPicText::kEditableText;
    // The password mode applies only to editable fields: a read-only password field gets a normal
    // line mode. Without multiline the field is single-line, whatever word wrap says.
    if (readOnly || !Model::IsSet(tag.m_Password))
        field->m_LineMode = !Model::IsSet(tag.m_Multiline) ? kLineSingle
                            : Model::IsSet(tag.m_WordWrap)  ? kLineWrapped
                                                            : kLineMultiline;
    else
        field->m_LineMode = kLinePassword;
    const bool hasText = tag.m_InitialText != nullptr;
    // The EditText flag is always set; the other flags follow the tag's bits.
    field->m_Flags = static_cast<std::uint8_t>(
        (Model::IsSet(tag.m_AutoSize) ? Fla::CPicText::AutoSize : 0) | (hasText ? Fla::CPicText::RunsHoldText : 0) |
        (!Model::IsSet(tag.m_NoSelect) ? Fla::CPicText::Selectable : 0) |
        (!Model::IsSet(tag.m_UseOutlines) ? Fla::CPicText::DeviceFonts : 0) |
        (Model::IsSet(tag.m_HTML) ? Fla::CPicText::Html : 0) | (Model::IsSet(tag.m_Border) ? Fla::CPicText::Border : 0) |
        Fla::CPicText::EditText);
    const int version = m_Migrator.m_Conversion->GetSwfVersion();
    if (tag.m_VariableName)
        field->m_Variable = Str::DecodeMovieText(tag.m_VariableName->GetStr(), version);
    if (Model::IsSet(tag.m_HasMaxLength))
        field->m_MaxLength = tag.m_MaxLength;

    if (hasText) {
        const std::string text = Str::DecodeMovieText(tag.m_InitialText->GetStr(), version);
        if (Model::IsSet(tag.m_HTML))
            BuildHtml(field.get(), tag, text);
        else
            BuildPlain(field.get(), tag, &text);
        RemoveEmptyPieces(field.get());
        // An initial text that shows no character leaves the field as one without
        // text, which keeps its format, instead of dropping it.
        if (field->m_Pieces.IsEmpty()) {
            // The flag is cleared before the plain rebuild, so a field left without text no longer
            // claims that its runs hold text.
            field->m_Flags &= static_cast<std::uint8_t>(~Fla::CPicText::RunsHoldText);
            BuildPlain(field.get(), tag, nullptr);
        }
    } else {
        BuildPlain(field.get(), tag, nullptr);
    }
    if (field->m_Pieces.IsEmpty())
        return nullptr;
    return field;
}

void CDynamicTextMigrator::BuildPlain(Fla::CPicText* field, const CDefineEditTextTag& tag, const std::string* text)
{
    Fla::CTextPiece* piece = AddPiece(field);
    if (Model::IsSet(tag.m_HasFont)) {
        if (const CFont* font = GetFont(m_Migrator.m_Conversion, tag.m_FontId)) {
            // If the font is unknown, the piece keeps its default face and size, and no warning is
            // given here.
            piece->m_Font = font->m_Name;
            piece->m_Size = tag.m_FontHeight;
            if (font->m_Bold)
                piece->m_Flags |= Fla::CTextPiece::Bold;
            if (font->m_Italic)
                piece->m_Flags |= Fla::CTextPiece::Italic;
        }
    }
    // A field's text colour is red, green and blue: the player shows its text opaque
    // whatever the alpha byte holds, as it does the colours of the HTML.
    if (const CColorItem* color = tag.GetTextColor())
        piece->m_Color = Fla::CColor(color->m_Red, color->m_Green, color->m_Blue, 255);
    // The indent is read as a signed 16-bit value, so a stored 0xFFEC becomes -20.
    piece->m_Indent = SignedParagraphValue(static_cast<std::int16_t>(tag.GetIndent()));
    piece->m_Leading = SignedParagraphValue(tag.GetLeading());
    piece->m_LeftMargin = ParagraphValue(tag.GetLeftMargin());
    piece->m_RightMargin = ParagraphValue(tag.GetRightMargin());
    // An alignment above 3 leaves the piece's default alignment in place.
    if (tag.GetAlign() <= kAlignJustify)
        piece->m_Alignment = tag.GetAlign();
    if (text)
        AppendTextToPiece(field, piece, *text);
}

void CDynamicTextMigrator::BuildHtml(Fla::CPicText* field, const CDefineEditTextTag& tag, const std::string& html)
{
    CConversion& conversion = *m_Migrator.m_Conversion;
    Html::CHtmlReader reader(html);
    Fla::CTextPiece* piece = AddPiece(field);

    // All HTML state is reset here, so no state carries over from an earlier field.
    m_Bold = 0;
    m_Italic = 0;
    FontState font;
    if (Model::IsSet(tag.m_HasFont)) {
        if (const CFont* known = GetFont(&conversion, tag.m_FontId)) {
            font.face = known->m_Name;
            font.size = tag.m_FontHeight;
        } else if (m_Reported.insert(tag.m_FontId).second) {
            conversion.GetInterface()->SendWarning(LogStrings::strFontNotFound, static_cast<int>(tag.m_FontId));
        }
    }
    if (const CColorItem* color = tag.GetTextColor())
        font.color = (std::uint32_t(color->m_Red) << 16) | (std::uint32_t(color->m_Green) << 8) | color->m_Blue;
    // The bottom entry of each stack is the field's own format; closing tags never pop it, so
    // stray closing tags cannot empty a stack.
    m_Fonts.assign(1, font);
    FormatState format;
    format.leftMargin = tag.GetLeftMargin();
    format.rightMargin = tag.GetRightMargin();
    format.indent = static_cast<std::int16_t>(tag.GetIndent());
    format.leading = tag.GetLeading();
    m_Formats.assign(1, format);
    m_Alignment = tag.GetAlign() <= kAlignJustify ? tag.GetAlign() : 0;
    m_Url.clear();
    m_Target.clear();
    // Text before the first tag shows in the field's own format.
    SaveState(piece);

    // The break that closes the last paragraph ends the text; it starts no empty line.
    bool endsWithParagraph = false;
    while (reader.Read()) {
        if (reader.IsText()) {
            piece = AppendTextToPiece(field, piece, reader.GetText());
            endsWithParagraph = false;
            continue;
        }
        if (IsTag(reader, "P")) {
            if (reader.IsClosing()) {
                piece = AppendBreak(field, piece, "\r");
                endsWithParagraph = true;
                continue;
            }
            std::uint8_t alignment = m_Alignment;
            // Only ALIGN is read; an unknown value keeps the alignment in force.
            while (reader.ReadAttr()) {
                if (!IsAttr(reader, "ALIGN"))
                    continue;
                const std::string value = Upper(reader.GetAttrValue());
                if (value == "LEFT")
                    alignment = 0;
                else if (value == "RIGHT")
                    alignment = 1;
                else if (value == "CENTER")
                    alignment = 2;
                else if (value == "JUSTIFY")
                    alignment = kAlignJustify;
            }
            // A piece still without text is reused and restyled by SaveState rather than left
            // behind empty.
            if (alignment != m_Alignment && !piece->m_Text.empty())
                piece = AddPiece(field);
            m_Alignment = alignment;
            SaveState(piece);
        } else if (IsTag(reader, "BR") || IsTag(reader, "SBR")) {
            // BR appends a "\r" and SBR a "\n".
            piece = AppendBreak(field, piece, IsTag(reader, "BR") ? "\r" : "\n");
            endsWithParagraph = false;
        } else if (ApplyTag(reader)) {
            if (!piece->m_Text.empty())
                piece = AddPiece(field);
            SaveState(piece);
        }
    }
    if (const std::uint8_t faults = reader.GetFaults())
        conversion.GetInterface()->SendWarning(LogStrings::strMalformedHtml, static_cast<int>(tag.m_CharacterId),
                                               Html::DescribeFaults(faults).c_str());
    if (!endsWithParagraph)
        return;
    // Walks back past empty pieces to the last one with text and drops a single trailing "\r":
    // "<P>a</P>" ends as "a".
    for (std::size_t i = field->m_Pieces.GetSize(); i-- > 0;) {
        std::string& text = field->m_Pieces[i]->m_Text;
        if (text.empty())
            continue;
        if (text.back() == '\r')
            text.pop_back();
        break;
    }
}

bool CDynamicTextMigrator::ApplyTag(Html::CHtmlReader& reader)
{
    const bool closing = reader.IsClosing();
    if (IsTag(reader, "FONT")) {
        if (closing) {
            // Each opening FONT pushes a copy of the top font with its attributes applied, and
            // each closing one pops it.
            if (m_Fonts.size() > 1)
                m_Fonts.pop_back();
            return true;
        }
        FontState font = m_Fonts.back();
        while (reader.ReadAttr()) {
            if (IsAttr(reader, "FACE"))
                font.face = reader.GetAttrValue();
            else if (IsAttr(reader, "SIZE"))
                font.size = std::clamp(Html::PayloadToSize(reader.GetAttrValue(), font.size), kMinSize, kMaxSize);
            else if (IsAttr(reader, "COLOR"))
                font.color = Html::PayloadToRgb(reader.GetAttrValue());
        }
        m_Fonts.push_back(font);
        return true;
    }
    if (IsTag(reader, "A")) {
        // Both the opening and the closing A clear the link. A nested A replaces the outer link,
        // and that link is not restored when the inner one closes.
        m_Url.clear();
        m_Target.clear();
        while (!closing && reader.ReadAttr()) {
            if (IsAttr(reader, "HREF"))
                m_Url = reader.GetAttrValue();
            else if (IsAttr(reader, "TARGET"))
                m_Target = reader.GetAttrValue();
        }
        return true;
    }
    if (IsTag(reader, "B") || IsTag(reader, "I")) {
        int& count = IsTag(reader, "B") ? m_Bold : m_Italic;
        // The counts never go below zero, and any count above zero means bold or italic, so
        // <B><B></B> stays bold.
        count = closing ? std::max(count - 1, 0) : count + 1;
        return true;
    }
    if (IsTag(reader, "TEXTFORMAT")) {
        if (closing) {
            if (m_Formats.size() > 1)
                m_Formats.pop_back();
            return true;
        }
        FormatState format = m_Formats.back();
        // The player writes these values in pixels, the field's own in twips.
        const auto twips = [&] {
            // Pixels are clamped to ±65535 before being scaled: LEFTMARGIN="10" becomes 200 twips.
            return std::clamp<std::int64_t>(Html::PayloadToS32(reader.GetAttrValue()), -kMaxPixels, kMaxPixels) * 20;
        };
        while (reader.ReadAttr()) {
            if (IsAttr(reader, "LEFTMARGIN"))
                format.leftMargin = twips();
            else if (IsAttr(reader, "RIGHTMARGIN"))
                format.rightMargin = twips();
            else if (IsAttr(reader, "INDENT"))
                format.indent = twips();
            else if (IsAttr(reader, "LEADING"))
                format.leading = twips();
        }
        m_Formats.push_back(format);
        return true;
    }
    return false;
}

void CDynamicTextMigrator::SaveState(Fla::CTextPiece* piece) const
{
    const FontState& font = m_Fonts.back();
    const FormatState& format = m_Formats.back();
    // Flags other than bold and italic are kept; those two are replaced.
    piece->m_Flags = static_cast<std::uint8_t>((piece->m_Flags & ~(Fla::CTextPiece::Bold | Fla::CTextPiece::Italic)) |
                                               (m_Bold ? Fla::CTextPiece::Bold : 0) |
                                               (m_Italic ? Fla::CTextPiece::Italic : 0));
    piece->m_Font = font.face;
    // Clamped again, because the size written here is only 16 bits wide.
    piece->m_Size = static_cast<std::uint16_t>(std::clamp<std::int64_t>(font.size, 0, kMaxSize));
    // The colour is unpacked from 0xRRGGBB, and the piece is always fully opaque.
    piece->m_Color = Fla::CColor(static_cast<std::uint8_t>(font.color >> 16), static_cast<std::uint8_t>(font.color >> 8),
                                 static_cast<std::uint8_t>(font.color), 255);
    piece->m_LeftMargin = ParagraphValue(format.leftMargin);
    piece->m_RightMargin = ParagraphValue(format.rightMargin);
    piece->m_Indent = SignedParagraphValue(format.indent);
    piece->m_Leading = SignedParagraphValue(format.leading);
    piece->m_Alignment = m_Alignment;
    piece->m_Url = m_Url;
    piece->m_Target = m_Target;
}

} // namespace Tavro
