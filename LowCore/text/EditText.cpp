/*
 * Reads, writes, copies and describes the DefineEditText body: id, bounds, two flag bytes, the
 * optional fields each gated by its flag, the variable name and the initial text. The initial text
 * and colour are held as items whose presence stands for their flag bit, and SetHasText and
 * SetHasTextColor create or drop them. On writing, several bits come from the data: text from a
 * non-empty string, colour and font class from their items, max length from its flag or a nonzero
 * value. Layout fields are read, written, copied and described only under m_HasLayout. Describe
 * and ForEachUsedCharacterId use the same font condition as WriteSWF.
 */
#include "LowCore/text/EditText.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/shapes/VectorSupport.h"

using Model::Clean;
using Model::InstallCopy;
using Model::IsSet;
using Model::ReadFlag;
using Model::WriteFlag;

// Only the bounds and the variable name are created here. The initial text, colour and font class
// come from ReadSWF or the setters.
CDefineEditTextTag::CDefineEditTextTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style),
      m_Bounds(std::make_unique<CRectItem>(parent, style)),
      m_VariableName(std::make_unique<C0TrmStringItem>(parent, style))
{
}

void CDefineEditTextTag::SetBounds(const CRectItem* bounds)
{
    InstallCopy(m_Bounds, bounds, m_Parent, m_ItemStyle);
}

void CDefineEditTextTag::SetVariableName(const C0TrmStringItem* name)
{
    InstallCopy(m_VariableName, name, m_Parent, m_ItemStyle);
}

void CDefineEditTextTag::SetHasText(bool hasText)
{
    // Only a change of presence acts: asking for text that is already there keeps its content.
    if (hasText == (m_InitialText != nullptr))
        return;
    if (hasText)
        m_InitialText = std::make_unique<C0TrmStringItem>(m_Parent, m_ItemStyle);
    else
        m_InitialText.reset();
}

void CDefineEditTextTag::SetInitialText(const C0TrmStringItem* text)
{
    // Passing nullptr drops the text. MakeCopy relies on this to mirror a source that has none.
    if (text == nullptr)
        m_InitialText.reset();
    else
        InstallCopy(m_InitialText, text, m_Parent, m_ItemStyle);
}

void CDefineEditTextTag::SetHasTextColor(bool hasColor)
{
    if (hasColor == (m_TextColor != nullptr))
        return;
    if (hasColor)
        m_TextColor = std::make_unique<CColorItem>(m_Parent, m_ItemStyle);
    else
        m_TextColor.reset();
}

void CDefineEditTextTag::SetTextColor(const CColorItem* color)
{
    if (color == nullptr)
        m_TextColor.reset();
    else
        InstallCopy(m_TextColor, color, m_Parent, m_ItemStyle);
}

bool CDefineEditTextTag::HasInitialText() const
{
    // An existing but empty string counts as no text, so WriteSWF clears the text bit and writes
    // no string for it.
    return m_InitialText && m_InitialText->m_Data->GetSize() != 0;
}

bool CDefineEditTextTag::ReadSWF(CSWFStream* s)
{
    m_CharacterId = s->GetU16();
    if (!m_Bounds->ReadSWF(s))
        return false;
    // The text and colour bits are not stored as flags. They create or drop the matching item,
    // whose presence stands for the bit from then on.
    SetHasText(s->GetU(1) == 1);
    m_WordWrap = ReadFlag(s);
    m_Multiline = ReadFlag(s);
    m_Password = ReadFlag(s);
    m_ReadOnly = ReadFlag(s);
    SetHasTextColor(s->GetU(1) == 1);
    m_HasMaxLength = ReadFlag(s);
    m_HasFont = ReadFlag(s);
    m_Reserved1 = ReadFlag(s);
    m_AutoSize = ReadFlag(s);
    m_HasLayout = ReadFlag(s);
    m_NoSelect = ReadFlag(s);
    m_Border = ReadFlag(s);
    m_Reserved2 = ReadFlag(s);
    m_HTML = ReadFlag(s);
    m_UseOutlines = ReadFlag(s);
    if (IsSet(m_HasFont))
        m_FontId = s->GetU16();
    // The font class is cleared first, so rereading into a used tag cannot keep a font class the
    // new body lacks.
    m_FontClass.reset();
    if (IsSet(m_Reserved1)) {
        m_FontClass = std::make_unique<C0TrmStringItem>(m_Parent, m_ItemStyle);
        if (!m_FontClass->ReadSWF(s))
            return false;
    }
    // The height follows either a font id or a font class; with neither, the body has no height.
    if (IsSet(m_HasFont) || m_FontClass)
        m_FontHeight = s->GetU16();
    if (m_TextColor) {
        // The colour here always carries alpha: four bytes, as in 11 22 33 44.
        m_TextColor->m_HasAlpha = true;
        if (!m_TextColor->ReadSWF(s))
            return false;
    }
    if (IsSet(m_HasMaxLength))
        m_MaxLength = s->GetU16();
    if (IsSet(m_HasLayout)) {
        m_Align = s->GetU8();
        m_LeftMargin = s->GetU16();
        m_RightMargin = s->GetU16();
        m_Indent = s->GetU16();
        // Leading is the only signed layout field, so EC FF reads as -20.
        m_Leading = s->GetS16();
    }
    bool ok = Clean(s) && m_VariableName->ReadSWF(s);
    if (ok && m_InitialText)
        ok = m_InitialText->ReadSWF(s);
    // After a failed read or an empty string, the tag holds no text item, so Describe lists none.
    if (!ok || !HasInitialText())
        m_InitialText.reset();
    return ok && Clean(s);
}

bool CDefineEditTextTag::WriteSWF(CSWFStream* s)
{
    // A flag read as set keeps its field even when the value is 0 (a font id of 0
    // keeps its height, a maximum length of 0 stays).
    const bool hasMaxLength = m_HasMaxLength == 1 || m_MaxLength != 0;
    // HasFontOnWrite decides both the font bit and whether the font id is written. The font-class
    // bit comes from whether m_FontClass exists, not from m_Reserved1.
    const bool hasFont = HasFontOnWrite();
    bool ok = s->WriteU16(m_CharacterId) && m_Bounds->WriteSWF(s);
    // Bits go out in the order ReadSWF takes them, eight per flag byte. The text and colour bits
    // reflect the items and not stored flags.
    ok = ok && s->WriteBits(HasInitialText() ? 1 : 0, 1) && WriteFlag(s, m_WordWrap) && WriteFlag(s, m_Multiline)
        && WriteFlag(s, m_Password) && WriteFlag(s, m_ReadOnly) && s->WriteBits(m_TextColor ? 1 : 0, 1)
        && s->WriteBits(hasMaxLength ? 1 : 0, 1) && s->WriteBits(hasFont ? 1 : 0, 1);
    ok = ok && s->WriteBits(m_FontClass ? 1 : 0, 1) && WriteFlag(s, m_AutoSize) && WriteFlag(s, m_HasLayout)
        && WriteFlag(s, m_NoSelect) && WriteFlag(s, m_Border) && WriteFlag(s, m_Reserved2) && WriteFlag(s, m_HTML)
        && WriteFlag(s, m_UseOutlines);
    if (ok && hasFont)
        ok = s->WriteU16(m_FontId);
    if (ok && m_FontClass)
        ok = m_FontClass->WriteSWF(s);
    if (ok && (hasFont || m_FontClass))
        ok = s->WriteU16(m_FontHeight);
    if (ok && m_TextColor) {
        // The alpha flag is set again before writing, so the colour always goes out as four bytes,
        // as ReadSWF expects.
        m_TextColor->m_HasAlpha = true;
        ok = m_TextColor->WriteSWF(s);
    }
    if (ok && hasMaxLength)
        ok = s->WriteU16(m_MaxLength);
    // Layout fields are written only under m_HasLayout, whatever values they hold.
    if (ok && IsSet(m_HasLayout))
        ok = s->WriteU8(m_Align) && s->WriteU16(m_LeftMargin) && s->WriteU16(m_RightMargin) && s->WriteU16(m_Indent)
            && s->WriteS16(m_Leading);
    ok = ok && m_VariableName->WriteSWF(s);
    if (ok && HasInitialText())
        ok = m_InitialText->WriteSWF(s);
    return ok;
}

void CDefineEditTextTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    // Fields are copied only when CopyAs yields a tag.
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->m_CharacterId = m_CharacterId;
        c->SetBounds(m_Bounds.get());
        c->m_WordWrap = m_WordWrap;
        c->m_Multiline = m_Multiline;
        c->m_Password = m_Password;
        c->m_ReadOnly = m_ReadOnly;
        c->m_HasMaxLength = m_HasMaxLength;
        c->m_HasFont = m_HasFont;
        c->m_Reserved1 = m_Reserved1;
        c->m_AutoSize = m_AutoSize;
        c->m_HasLayout = m_HasLayout;
        c->m_NoSelect = m_NoSelect;
        c->m_Border = m_Border;
        c->m_Reserved2 = m_Reserved2;
        c->m_HTML = m_HTML;
        c->m_UseOutlines = m_UseOutlines;
        c->m_FontId = m_FontId;
        c->m_FontHeight = m_FontHeight;
        // The setters mirror presence: a null colour or text in the source leaves none in the
        // copy.
        c->SetTextColor(m_TextColor.get());
        c->m_MaxLength = m_MaxLength;
        // Without the layout flag the copy keeps its own layout values. A source with m_Align 2
        // and no flag gives a copy whose align is 0.
        if (IsSet(m_HasLayout)) {
            c->m_Align = m_Align;
            c->m_LeftMargin = m_LeftMargin;
            c->m_RightMargin = m_RightMargin;
            c->m_Indent = m_Indent;
            c->m_Leading = m_Leading;
        }
        c->SetVariableName(m_VariableName.get());
        c->SetInitialText(m_InitialText.get());
        c->m_FontClass = Model::CopyOrNull(m_FontClass, parent, style);
    }
}

void CDefineEditTextTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("character id", static_cast<std::int64_t>(m_CharacterId));
    d.Child("bounds", m_Bounds.get());
    d.Field("word wrap", static_cast<std::int64_t>(m_WordWrap));
    d.Field("multiline", static_cast<std::int64_t>(m_Multiline));
    d.Field("password", static_cast<std::int64_t>(m_Password));
    d.Field("read only", static_cast<std::int64_t>(m_ReadOnly));
    d.Field("auto size", static_cast<std::int64_t>(m_AutoSize));
    d.Field("no select", static_cast<std::int64_t>(m_NoSelect));
    d.Field("border", static_cast<std::int64_t>(m_Border));
    // The 0x04 bit of the second flag byte is listed as "was static".
    d.Field("was static", static_cast<std::int64_t>(m_Reserved2));
    d.Field("html", static_cast<std::int64_t>(m_HTML));
    d.Field("use outlines", static_cast<std::int64_t>(m_UseOutlines));
    // Font, max length and layout are listed under the same conditions WriteSWF uses.
    if (HasFontOnWrite()) {
        d.Field("font id", static_cast<std::int64_t>(m_FontId));
        d.Field("font height", static_cast<std::int64_t>(m_FontHeight));
    }
    if (m_FontClass)
        d.Text("font class", m_FontClass->GetStr());
    if (m_TextColor)
        d.Child("color", m_TextColor.get());
    if (m_HasMaxLength == 1 || m_MaxLength != 0)
        d.Field("max length", static_cast<std::int64_t>(m_MaxLength));
    if (IsSet(m_HasLayout)) {
        d.Field("align", static_cast<std::int64_t>(m_Align));
        d.Field("left margin", static_cast<std::int64_t>(m_LeftMargin));
        d.Field("right margin", static_cast<std::int64_t>(m_RightMargin));
        d.Field("indent", static_cast<std::int64_t>(m_Indent));
        d.Field("leading", static_cast<std::int64_t>(m_Leading));
    }
    d.Text("variable name", m_VariableName->GetStr());
    // The initial text is listed whenever the item exists, even empty, though WriteSWF writes only
    // a non-empty text.
    if (m_InitialText)
        d.Text("initial text", m_InitialText->GetStr());
}

void CDefineEditTextTag::ForEachUsedCharacterId(const CharacterIdVisitor& visit)
{
    // Only the font id names a character. The font class is a string and is not visited.
    if (HasFontOnWrite())
        visit(m_FontId, CharacterUse::Shows);
}
