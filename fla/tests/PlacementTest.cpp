/*
 * Checks the exact bytes that each kind of timeline placement writes at each stream version:
 * symbol instances with colour, blend and filter fields, movie clips and buttons with scripts,
 * shapes, videos, and text fields with their runs. Expected bytes are built from hex text, often
 * after the shared Head prefix, and compared as hex text so a mismatch shows where it lies.
 * Records of derived placements are checked by slicing off their symbol-instance part, which
 * InstanceBytes writes on its own. The last two tests check that a frame copy owns its placements,
 * and that a saved document with one of every placement reads back through the Python record
 * reader.
 */
#include "fla/document/Fla.h"
#include "fla/instance/PlaceSymbol.h"
#include "fla/placement/PicShape.h"
#include "fla/placement/PicText.h"
#include "fla/tests/support/PythonJudges.h"
#include "fla/tests/support/RecordBytes.h"
#include "fla/timeline/PicFrame.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

using namespace fla_testing;
using V = Fla::CStream::Version;

namespace {

// These are written by placements left at their default matrix and colour transform.
const char* const kIdentity = "00000100 00000000 00000000 00000100 00000000 00000000";
const char* const kNoColorChange = "0001 0000 0001 0000 0001 0000 0001 0000";

// The head a placement writes before its own fields: peg (not placed) and the version
// byte, then the matrix. The peg's flags are 00 for symbol instances and text fields,
// which set the peg's second flag byte, and 01 for other objects.
std::string Head(V version, const char* recordVersion, const char* pegFlags = "00")
{
    // From version 3 the peg gets two more zero bytes.
    const std::string peg = version >= V::Version3 ? "0000 00000080 00000080 0000" : "0000 00000080 00000080";
    // The first byte follows the stream version: 01, 02, 04 and 05 for versions 1 to 4.
    const char* head = version == V::Version1 ? "01" : version == V::Version2 ? "02" : version == V::Version3 ? "04" : "05";
    return std::string(head) + pegFlags + peg + recordVersion + kIdentity;
}

// The bytes of the symbol-instance part that every instance record starts with.
Bytes InstanceBytes(const Fla::CPlaceSymbol& placed, V version)
{
    // Assigning through the base reference copies only the CPlaceSymbol fields and drops the
    // clip's or button's own, so writing the plain instance yields just the shared prefix.
    Fla::CPicSymbol base;
    static_cast<Fla::CPlaceSymbol&>(base) = placed;
    return RecordBytes(base, version);
}

Fla::CSymbol* NumberedSymbol(Fla::CFla& document, int count)
{
    // Each Fabricate adds a symbol, and after Renumerate the last of count symbols holds number
    // count, so NumberedSymbol(document, 3) gives the symbol written as 03000000.
    Fla::CSymbol* symbol = nullptr;
    for (int i = 0; i < count; ++i)
        symbol = document.m_Symbols.Fabricate();
    document.Renumerate();
    return symbol;
}

} // namespace

TEST(SymbolPlacements, GraphicInstancesAtEveryVersion)
{
    Fla::CFla document;
    Fla::CPicSymbol placed;
    // The graphic refers to the third symbol's resource. Versions 2 and 4 differ from version 1
    // only after the colour and blend fields, in the text marker and the trailing bytes.
    placed.m_Symbol = &NumberedSymbol(document, 3)->m_Resource;
    const std::string middle = std::string("0000 0200 01 ") + kNoColorChange + " 0000 0000 000000FF";
    EXPECT_EQ(HexText(RecordBytes(placed, V::Version1)), HexText(Hex(Head(V::Version1, "0A") + middle + "00 03000000")))
        << "the symbol's stream number follows the empty text";
    EXPECT_EQ(HexText(RecordBytes(placed, V::Version2)),
              HexText(Hex(Head(V::Version2, "0E") + middle + "FFFEFF00 03000000 000000")));
    EXPECT_EQ(HexText(RecordBytes(placed, V::Version4)),
              HexText(Hex(Head(V::Version4, "13") + middle + "FFFEFF00 03000000 000000 00 000000")));

    Fla::CPicSymbol nothing;
    // An advanced colour effect with alpha multiplier 128 changes the first colour value from 0001
    // to 8000, and blend mode 3 appears at the very end.
    nothing.m_ColorEffect = Fla::CPlaceSymbol::kAdvancedColorEffect;
    nothing.m_ColorTransform.m_AlphaMultiplier = 128;
    nothing.m_BlendMode = 3;
    EXPECT_EQ(HexText(RecordBytes(nothing, V::Version3)),
              HexText(Hex(Head(V::Version3, "13") + "0000 0200 01 8000 0000 0001 0000 0001 0000 0001 0000 0300 0000 000000FF"
                          "FFFEFF00 00000000 000000 00 030000")))
        << "no symbol: number 0; the colour effect and blend mode";
}

TEST(SymbolPlacements, FiltersOnlyFromVersion3)
{
    Fla::CPicSymbol placed;
    placed.m_Filters.emplace_back(Fla::BlurFilter);
    // The filter is set, but version 2 writes none of it, and the record still ends in three zero
    // bytes.
    const Bytes v2 = RecordBytes(placed, V::Version2);
    EXPECT_EQ(HexText(Bytes(v2.end() - 3, v2.end())), "00 00 00") << "version 2 ends before the filters";
    const Bytes v3 = RecordBytes(placed, V::Version3);
    const Bytes filter = RecordBytes(placed.m_Filters[0], V::Version3);
    // At version 3 the slice covers the filter record with five bytes before it and three after,
    // hence 8 plus the filter's size from the end.
    EXPECT_EQ(Bytes(v3.end() - static_cast<long>(filter.size()) - 8, v3.end()),
              Join({Hex("01 01000000"), filter, Hex("00 0000")}));
}

TEST(SymbolPlacements, MovieClipsAndButtonsCarryTheirScripts)
{
    Fla::CPicSprite clip;
    clip.m_InstanceName = "ball";
    clip.m_Script.m_Source = "onClipEvent (load)\n{\n}\n";
    clip.m_SecondName = "x";
    // The clip's own fields follow the instance prefix. At version 1 the instance name is written
    // as single-byte characters; at version 2 it is written as two-byte characters after a marker,
    // with the second name added at the end.
    const Bytes base1 = InstanceBytes(clip, V::Version1);
    const Bytes v1 = RecordBytes(clip, V::Version1);
    const Bytes script1 = RecordBytes(clip.m_Script, V::Version1);
    EXPECT_EQ(Bytes(v1.begin() + static_cast<long>(base1.size()), v1.end()),
              Join({Hex("06"), script1, Hex("04 62616C6C 02 00000000 010000000000000001000000")}))
        << "version 1: no trailing byte, long or second text";
    const Bytes base2 = InstanceBytes(clip, V::Version2);
    const Bytes v2 = RecordBytes(clip, V::Version2);
    EXPECT_EQ(Bytes(v2.begin() + static_cast<long>(base2.size()), v2.end()),
              Join({Hex("08"), RecordBytes(clip.m_Script, V::Version2),
                    Hex("FFFEFF04 6200 6100 6C00 6C00 02 00000000 010000000000000001000000 01 01000000 FFFEFF01 7800")}));

    Fla::CPicButton button;
    button.m_Script.m_Source = "on (press)\n{\n}\n";
    button.m_InstanceName = "b";
    // The button's tail at version 3 is its script and then its instance name in two-byte
    // characters.
    const Bytes b3 = RecordBytes(button, V::Version3);
    const std::size_t base3 = InstanceBytes(button, V::Version3).size();
    EXPECT_EQ(Bytes(b3.begin() + static_cast<long>(base3), b3.end()),
              Join({Hex("0B"), RecordBytes(button.m_Script, V::Version3), Hex("00 FFFEFF01 6200 00000000")}));
}

TEST(ObjectPlacements, ShapesAndVideosAsObjects)
{
    Fla::CPicShape shape;
    // MoveTo(20, -40) shows as 14000000 and D8FFFFFF, the little-endian 32-bit forms of 20 and
    // -40, in both the peg and the matrix translation.
    shape.MoveTo(20, -40);
    shape.m_Shape.m_FillStyles.emplace_back();
    EXPECT_EQ(HexText(RecordBytes(shape, V::Version4)),
              HexText(Join({Hex("0501 0000 14000000 D8FFFFFF 0000 06 00000100 00000000 00000000 00000100 14000000 D8FFFFFF"),
                            RecordBytes(shape.m_Shape, V::Version4)})))
        << "MoveTo sets the peg and the translation";

    // Video placements take the peg flags 01 of non-symbol objects.
    Fla::CPicVideoStream video;
    video.m_InstanceName = "v";
    EXPECT_EQ(HexText(RecordBytes(video, V::Version1)),
              HexText(Hex(Head(V::Version1, "03", "01") + "0000000000190000000000 00C012000000 00 0176 01000000 0000")))
        << "no video: item number 0";
}

TEST(TextFields, RunsAndTheirAttributes)
{
    // Each attribute gets a distinct value so that each lands at its own place in the record.
    Fla::CTextPiece run;
    run.m_Text = "abc";
    run.m_Font = "Arial";
    run.m_Color = Fla::CColor(1, 2, 3, 255);
    run.m_Flags = Fla::CTextPiece::Bold;
    run.m_Alignment = 2;
    run.m_Indent = 5;
    run.m_Leading = 6;
    run.m_LeftMargin = 7;
    run.m_RightMargin = 8;
    run.m_Url = "u";
    const std::string attributes2 =
        "0A F000 05 4100 7200 6900 6100 6C00 010203FF 00 00 01 00 00 00 00 02 0600 0500 0700 0800 0000 01 7500 0000 00 00 00";
    // Version 2 writes the font, the link and the characters as two-byte text, and version 1 as
    // single bytes, so "abc" takes six bytes at version 2 and three at version 1.
    EXPECT_EQ(HexText(RecordBytes(run, V::Version2)), HexText(Hex("0300" + attributes2 + "610062006300")));
    EXPECT_EQ(HexText(RecordBytes(run, V::Version1)),
              HexText(Hex("0300 07 F000 05 417269616C 010203FF 00 00 01 00 00 00 00 02 0600 0500 0700 0800 0000 01 75 0000 00 00 616263")));
    // Only the last 20 bytes are compared at version 3: the end of the attribute block, the link,
    // then the characters.
    const Bytes v3 = RecordBytes(run, V::Version3);
    EXPECT_EQ(HexText(Bytes(v3.end() - 20, v3.end())), HexText(Hex("00 02 00 00000000 00000000 01 7500 610062006300")))
        << "version 3 repeats the link after its block";
}

TEST(TextFields, FieldsWriteTheirRunsOrOnlyTheFirstRunsLook)
{
    Fla::CPicText field;
    // CRectangle(40, 1000, 40, 400) writes as 28000000 E8030000 28000000 90010000, four 32-bit
    // values in the order given.
    field.m_Bounds = Fla::CRectangle(40, 1000, 40, 400);
    field.m_TextKind = Fla::CPicText::kReadOnlyText;
    field.m_LineMode = 24;
    field.m_Flags = Fla::CPicText::RunsHoldText | Fla::CPicText::Html | Fla::CPicText::Border | Fla::CPicText::EditText;
    field.m_Variable = "v";
    field.m_InstanceName = "t";
    field.m_Pieces.Add()->m_Text = "ab";
    field.m_Pieces.Add();   // empty: it would end the runs, so it is left out
    field.m_Pieces.Add()->m_Text = "c";
    // The expected runs are the first and third pieces; the empty second piece is not written.
    const Bytes runs = Join({RecordBytes(*field.m_Pieces[0], V::Version2), RecordBytes(*field.m_Pieces[2], V::Version2)});
    EXPECT_EQ(HexText(RecordBytes(field, V::Version2)),
              HexText(Join({Hex(Head(V::Version2, "0C") + "28000000 E8030000 28000000 90010000 00 00 FB 80 00 00 0000 FFFEFF01 7600"),
                            runs, Hex("0000 FFFEFF01 7400 00000000 01000000 FFFEFF00 FFFEFF00")})))
        << "kind byte: 24 | 3 + 0x80 (not selectable, read-only) + 0x40 (border) + 0x20; options 0x80 (HTML; value 32 counts in the kind byte)";

    Fla::CPicText look;
    look.m_Flags = Fla::CPicText::Selectable | Fla::CPicText::DeviceFonts;
    look.m_SecondName = "s";
    look.m_Pieces.Add()->m_Text = "hidden";
    // The piece writes its own attributes into a memory stream at version 1, giving the bytes that
    // the field must embed.
    const Bytes attributes = [&] {
        CMemoryStream memory;
        Fla::CStream out(&memory, false);
        out.SetVersion(V::Version1);
        look.m_Pieces[0]->WriteAttributes(out);
        return memory.m_Buffer;
    }();
    // Without RunsHoldText the field writes the first piece's attributes and none of its text.
    EXPECT_EQ(HexText(RecordBytes(look, V::Version1)),
              HexText(Join({Hex(Head(V::Version1, "09") + "00000000 00000000 00000000 00000000 00 00 20 61 03 00 0000 00 0173"),
                            attributes, Hex("0000 00 00000000 00000000")})))
        << "runs without text: the first run's attributes only, no characters";
}

TEST(PlacementLists, CopiesHoldTheirOwnClones)
{
    auto copy = std::make_unique<Fla::CPicFrame>();
    {
        Fla::CPicFrame frame;
        auto text = std::make_unique<Fla::CPicText>();
        text->m_Pieces.Add()->m_Text = "x";
        frame.m_Placements.Add(std::move(text));
        frame.m_Placements.Add(std::make_unique<Fla::CPicSprite>());
        *copy = frame;
        ASSERT_NE(copy->m_Placements[0], frame.m_Placements[0]);
    }
    ASSERT_EQ(copy->m_Placements.GetSize(), 2u);
    // The clones keep their dynamic classes and their contents.
    const auto* text = dynamic_cast<const Fla::CPicText*>(copy->m_Placements[0]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->m_Pieces[0]->m_Text, "x");
    EXPECT_NE(dynamic_cast<const Fla::CPicSprite*>(copy->m_Placements[1]), nullptr);
}

TEST(PlacementDocuments, EveryPlacementReadsBackByTheRecordLayoutsOfTheToolsDocuments)
{
    // testing/fla_records.py reads timelines by layouts checked against the authoring
    // tool's own documents; every kind of placement we write must read back through it.
    testing_support::TempDir dir;
    // At each version a page frame gets one placement of every kind, and a symbol gets a frame
    // script.
    for (V version : {V::Version1, V::Version2, V::Version3, V::Version4}) {
        SCOPED_TRACE(version);
        Fla::CFla document;
        Fla::CSymbol* symbol = document.m_Symbols.Fabricate();
        symbol->m_Timeline.GetFirstLayer()->GetFirstFrame()->m_Script.m_Source = "stop();";
        Fla::CPicFrame* frame = document.GetFirstPage()->m_Timeline.GetFirstLayer()->GetFirstFrame();
        auto graphic = std::make_unique<Fla::CPicSymbol>();
        graphic->m_Symbol = &symbol->m_Resource;
        frame->m_Placements.Add(std::move(graphic));
        auto clip = std::make_unique<Fla::CPicSprite>();
        clip->m_InstanceName = "clip";
        clip->m_Script.m_Source = "onClipEvent (load)\n{\n}\n";
        frame->m_Placements.Add(std::move(clip));
        auto button = std::make_unique<Fla::CPicButton>();
        button->m_Script.m_Source = "on (press)\n{\n}\n";
        frame->m_Placements.Add(std::move(button));
        auto shape = std::make_unique<Fla::CPicShape>();
        shape->m_Shape.m_FillStyles.emplace_back();
        // One edge with fill style 1 and StylesApply gives the shape a style entry for the reader
        // to report.
        Fla::CEdge edge;
        edge.m_AnchorDx = 100;
        edge.m_FillStyle0 = 1;
        edge.m_Flags = Fla::CEdge::StylesApply;
        shape->m_Shape.m_Edges.push_back(edge);
        frame->m_Placements.Add(std::move(shape));
        auto text = std::make_unique<Fla::CPicText>();
        // The two runs hold UTF-8 text, and the reader reports the field's text as the runs
        // joined, 'café au lait'.
        text->m_Pieces.Add()->m_Text = "caf\xC3\xA9 ";
        text->m_Pieces.Add()->m_Text = "au lait";
        frame->m_Placements.Add(std::move(text));
        auto field = std::make_unique<Fla::CPicText>();
        field->m_Flags = Fla::CPicText::EditText;
        field->m_SecondName = "n";
        field->m_Variable = "v";
        frame->m_Placements.Add(std::move(field));
        frame->m_Placements.Add(std::make_unique<Fla::CPicVideoStream>());
        const auto path = dir / ("placements" + std::to_string(version) + ".fla");
        CFileStream out;
        ASSERT_TRUE(out.Open(path.string(), CFileStream::modeWrite));
        ASSERT_TRUE(document.Save(&out, version)) << document.GetSaveError();
        ASSERT_TRUE(out.Close());

        // The script prints 'whole' when the reader left nothing unread. It then prints each frame
        // of every page and symbol, with the frame's script and each placement's class, text,
        // script and shape styles.
        const std::string read = RunPython(
            "import sys\n"
            "sys.path.insert(0, sys.argv[1])\n"
            "import fla_records\n"
            "d = fla_records.read_document(sys.argv[2])\n"
            "print(d.unread or 'whole')\n"
            "for name in sorted(d.pages) + sorted(d.symbols):\n"
            "    t = (d.pages.get(name) or d.symbols.get(name))\n"
            "    for layer in fla_records.layers_of(t):\n"
            "        for start, frame in fla_records.frames_of(layer):\n"
            "            print(name, repr(frame['script']), [(p['class'], p.get('text', ''), p.get('script', ''),\n"
            "                                             p.get('shape', {}).get('styles')) for p in frame['placements']])\n",
            {(testing_support::SourceDir() / "testing").string(), path.string()}, "");
        // After the page's seven placements, the symbol appears as Symbol 1 with its frame script
        // and no placements.
        EXPECT_EQ(read,
                  "whole\n"
                  "Page 0 '' [('CPicSymbol', '', '', None), ('CPicSprite', '', 'onClipEvent (load)\\n{\\n}\\n', None), "
                  "('CPicButton', '', 'on (press)\\n{\\n}\\n', None), ('CPicShape', '', '', [(0, 1, 0)]), "
                  "('CPicText', 'café au lait', '', None), ('CPicText', '', '', None), ('CPicVideoStream', '', '', None)]\n"
                  "Symbol 1 'stop();' []\n");
    }
}
