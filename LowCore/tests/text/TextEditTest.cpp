/*
 * Checks the DefineEditText and CSMTextSettings tags against hand-built bodies. EditVectors pairs
 * each body with a builder that sets the matching fields, and the whole table goes to
 * CheckBothWays with MakeEdit as the factory. Later tests reread single entries by index, so the
 * table's order matters: entry 1 is the full body and entry 2 the font-class body.
 */
#include "LowCore/tests/support/VectorTestSupport.h"
#include "LowCore/text/EditText.h"
#include "LowCore/text/TextSettings.h"
#include "testing/helpers/SwfTestSupport.h"

#include <gtest/gtest.h>

using namespace vector_test;

namespace {

// Builds a fresh tag for the parent and style it is given; it is passed to CheckBothWays as the
// factory.
std::unique_ptr<CDefineEditTextTag> MakeEdit(CSWFObject* parent, unsigned char style)
{
    return std::make_unique<CDefineEditTextTag>(parent, style);
}

// Every vector body carries this name as 0x76 0x00, the letter and its terminator, just before the
// optional initial text.
void Name(CDefineEditTextTag& t, const char* name) { t.m_VariableName->SetStr(name); }

// DefineEditText bodies: id 3, empty bounds, the two flag bytes, the optional fields,
// the variable name "v" and the optional initial text.
const std::vector<RecordVector<CDefineEditTextTag>>& EditVectors()
{
    // A function-local static that is built once. Tests index into it, so "every field" and "font
    // class of later versions" must keep positions 1 and 2.
    static const std::vector<RecordVector<CDefineEditTextTag>> table = {
        {"no optional fields", 255, [](CDefineEditTextTag& t) { t.m_CharacterId = 3; Name(t, "v"); },
         {0x03, 0x00, 0x00, 0x00, 0x00, 0x76, 0x00}},
        {"every field", 255,
         [](CDefineEditTextTag& t) {
             // Flag byte 0xFF sets all eight bits of the first flag byte. 0x7B = 0111 1011 sets
             // every bit of the second flag byte except the font-class bit (0x80) and the
             // was-static bit (0x04). The fields follow in that order: font id 01 00, height F0 00
             // (240), colour 11 22 33 44, max length 20 00 (32), align 01, margins 0A 00 and 0B
             // 00, indent 0C 00, leading EC FF (-20), then "v" and "hi".
             t.m_CharacterId = 3;
             t.m_WordWrap = t.m_Multiline = t.m_Password = t.m_ReadOnly = 1;
             t.m_HasMaxLength = t.m_HasFont = 1;
             t.m_AutoSize = t.m_HasLayout = t.m_NoSelect = t.m_Border = t.m_HTML = t.m_UseOutlines = 1;
             t.m_FontId = 1;
             t.m_FontHeight = 240;
             t.SetHasTextColor(true);
             // SetColor(0x332211) comes out as 11 22 33. The alpha byte 44 follows because the
             // edit-text colour is always written with alpha.
             t.GetTextColor()->SetColor(0x332211);
             t.GetTextColor()->m_Alpha = 0x44;
             t.m_MaxLength = 32;
             t.m_Align = 1;
             t.m_LeftMargin = 10;
             t.m_RightMargin = 11;
             t.m_Indent = 12;
             t.m_Leading = -20;
             Name(t, "v");
             t.SetHasText(true);
             t.m_InitialText->SetStr("hi");
         },
         {0x03, 0x00, 0x00, 0xFF, 0x7B, 0x01, 0x00, 0xF0, 0x00, 0x11, 0x22, 0x33, 0x44, 0x20, 0x00, 0x01,
          0x0A, 0x00, 0x0B, 0x00, 0x0C, 0x00, 0xEC, 0xFF, 0x76, 0x00, 0x68, 0x69, 0x00}},
        {"font class of later versions", 255,
         [](CDefineEditTextTag& t) {
             // Only the font-class bit (0x80 of the second flag byte) is set, so the body has no
             // font id. The string "Arial" comes straight after the flags, and the height F0 00
             // follows it.
             t.m_CharacterId = 3;
             t.m_Reserved1 = 1;
             t.m_FontClass = std::make_unique<C0TrmStringItem>(t.GetParent(), kAnyStyle);
             t.m_FontClass->SetStr("Arial");
             t.m_FontHeight = 240;
             Name(t, "v");
         },
         {0x03, 0x00, 0x00, 0x00, 0x80, 0x41, 0x72, 0x69, 0x61, 0x6C, 0x00, 0xF0, 0x00, 0x76, 0x00}},
        {"font id 0 keeps its height", 255,
         [](CDefineEditTextTag& t) { t.m_CharacterId = 3; t.m_HasFont = 1; t.m_FontHeight = 240; Name(t, "v"); },
         {0x03, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF0, 0x00, 0x76, 0x00}},
        {"maximum length 0 stays", 255,
         [](CDefineEditTextTag& t) { t.m_CharacterId = 3; t.m_HasMaxLength = 1; Name(t, "v"); },
         {0x03, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x76, 0x00}},
        {"was-static bit", 255, [](CDefineEditTextTag& t) { t.m_CharacterId = 3; t.m_Reserved2 = 1; Name(t, "v"); },
         {0x03, 0x00, 0x00, 0x00, 0x04, 0x76, 0x00}},
    };
    return table;
}

} // namespace

TEST(TextEdit, VectorsBothWays)
{
    CheckBothWays(EditVectors(), MakeEdit);
}

TEST(TextEdit, LeadingIsSignedAndLayoutGettersNeedLayout)
{
    Doc doc;
    CDefineEditTextTag edit(doc.Parent(), kAnyStyle);
    // Entry 1 has the layout flag, so its leading bytes EC FF are read as signed: 0xFFEC gives
    // -20, not 65516.
    ASSERT_TRUE(Read(edit, EditVectors()[1].bytes).ok);
    EXPECT_EQ(edit.m_Leading, -20);
    EXPECT_EQ(edit.GetLeading(), -20);
    EXPECT_EQ(edit.GetAlign(), 1);
    EXPECT_EQ(edit.GetIndent(), 12);
    // Clearing the flag leaves the stored layout values in place. Every layout getter still
    // reports 0, so the getters depend on m_HasLayout and not on the fields alone.
    edit.m_HasLayout = 0;
    EXPECT_EQ(edit.GetAlign(), 0);
    EXPECT_EQ(edit.GetLeftMargin(), 0);
    EXPECT_EQ(edit.GetRightMargin(), 0);
    EXPECT_EQ(edit.GetIndent(), 0);
    EXPECT_EQ(edit.GetLeading(), 0);
}

TEST(TextEdit, EmptyInitialTextIsDropped)
{
    Doc doc;
    CDefineEditTextTag edit(doc.Parent(), kAnyStyle);
    // The body is id 3, empty bounds, flag 0x80 (initial text present), 0x00, the name "v", then
    // an empty string 0x00. The empty text is dropped on read, so the written body has flag 0x00
    // and ends after the name.
    ASSERT_TRUE(Read(edit, {0x03, 0x00, 0x00, 0x80, 0x00, 0x76, 0x00, 0x00}).ok);
    EXPECT_EQ(edit.m_InitialText, nullptr);
    EXPECT_EQ(Write(edit), (Bytes{0x03, 0x00, 0x00, 0x00, 0x00, 0x76, 0x00}));
}

// A copy keeps the flags of later versions and the font class (they are no longer
// reserved), and the layout only with its flag.
TEST(TextEdit, CopyKeepsLaterFlagsAndLayoutWithItsFlag)
{
    Doc doc;
    CDefineEditTextTag edit(doc.Parent(), kAnyStyle);
    ASSERT_TRUE(Read(edit, EditVectors()[2].bytes).ok);
    // Align is set without the layout flag, so the copy leaves its m_Align at 0.
    edit.m_Reserved2 = 1;
    edit.m_Align = 2;
    auto copy = edit.Copy<CDefineEditTextTag>(doc.Parent(), kAnyStyle);
    EXPECT_EQ(copy->m_Align, 0);
    ASSERT_NE(copy->m_FontClass, nullptr);
    EXPECT_EQ(copy->m_FontClass->GetStr(), "Arial");
    Bytes expected = EditVectors()[2].bytes;
    // Byte 4 is the second flag byte, and 0x04 there is the was-static bit set above.
    expected[4] |= 0x04;
    EXPECT_EQ(Write(*copy), expected);

    CDefineEditTextTag full(doc.Parent(), kAnyStyle);
    ASSERT_TRUE(Read(full, EditVectors()[1].bytes).ok);
    // With every flag set, the copy writes the same 29 bytes as the source.
    EXPECT_EQ(Write(*full.Copy<CDefineEditTextTag>(doc.Parent(), kAnyStyle)), EditVectors()[1].bytes);
}

TEST(TextEdit, CutShortFailsAndTheTagKeepsItsBody)
{
    const Bytes full = EditVectors()[1].bytes;
    // Dropping the last four bytes removes the name's terminator and "hi" with its terminator, so
    // the read has no complete variable name.
    const Bytes cut(full.begin(), full.end() - 4);
    Doc doc;
    CDefineEditTextTag edit(doc.Parent(), kAnyStyle);
    EXPECT_FALSE(Read(edit, cut).ok);
    // Inside a movie the failed tag (code 37) still loads. It keeps its original body and writes
    // back exactly the cut bytes.
    testing_support::ReadMovie read(testing_support::MakeMovie(6, {{37, cut}}));
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(read.swf->m_Tags->GetTag(0)->HasOriginalBody());
    EXPECT_EQ(testing_support::TagBody(testing_support::WriteMovie(*read.swf), 37), cut);
}

TEST(TextEdit, CSMTextSettingsBothWays)
{
    // Text 2, flash type 1, grid fit 2, thickness 1.0, sharpness 2.0.
    const Bytes body = {0x02, 0x00, 0x50, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00};
    Doc doc;
    CCSMTextSettings settings(doc.Parent(), kAnyStyle);
    // 0x50 = 01 010 000 gives two bits of flash type (1), three bits of grid fit (2) and three
    // reserved bits (0). Then come two little-endian floats, 1.0 as 00 00 80 3F and 2.0 as 00 00
    // 00 40, and a final reserved byte.
    ASSERT_TRUE(Read(settings, body).ok);
    EXPECT_EQ(settings.m_TextId, 2);
    EXPECT_EQ(settings.m_UseFlashType, 1);
    EXPECT_EQ(settings.m_GridFit, 2);
    EXPECT_EQ(settings.m_Thickness, 1.0f);
    EXPECT_EQ(settings.m_Sharpness, 2.0f);
    EXPECT_EQ(Write(settings), body);

    // Reserved bits are reported and written back as read.
    Bytes reserved = body;
    // Setting the low bit of 0x50 makes the three reserved bits 1. Byte 11 is the reserved byte
    // after the two floats.
    reserved[2] |= 0x01;
    reserved[11] = 0x07;
    CCSMTextSettings odd(doc.Parent(), kAnyStyle);
    ASSERT_TRUE(Read(odd, reserved).ok);
    EXPECT_EQ(odd.m_Reserved, 1);
    EXPECT_EQ(odd.m_Reserved2, 7);
    // One report is raised for each of the two nonzero reserved fields.
    EXPECT_EQ(doc.Count(kReserved, 3), 2);
    EXPECT_EQ(Write(odd), reserved);
    // Nine bytes are left: id, flag byte and thickness take seven, so sharpness has only two of
    // its four bytes.
    EXPECT_FALSE(Read(odd, Bytes(body.begin(), body.end() - 3)).ok);
}
