/*
 * Checks component pages, their parameters and nodes, and the placements that show a page.
 * FilledPage builds a page as a component reader would; the tests write its parts with RecordBytes
 * or TaggedBytes and either compare the bytes or parse them with ReadMediaEntries. Identifiers
 * come from each document's generator, so equal build orders give equal identifiers.
 */
#include "fla/component/PicSwf.h"
#include "fla/component/SwfPage.h"
#include "fla/document/Fla.h"
#include "fla/tests/support/MediaLayout.h"
#include "fla/tests/support/RecordBytes.h"
#include "fla/timeline/FrameParts.h"

#include <gtest/gtest.h>

using namespace fla_testing;
using V = Fla::CStream::Version;

namespace {

Fla::CSwfNode Node(const std::string& name)
{
    Fla::CSwfNode node;
    node.m_Name = name;
    return node;
}

// A page with every part filled, as the component reader would leave it.
Fla::CSwfPage* FilledPage(Fla::CFla& document)
{
    // The page is made inside the document's page factory, so Renumerate numbers it along with the
    // rest of the document.
    Fla::CSwfPage* page = document.m_SwfPages.Adopt(document.m_SwfPages.Fabricate(Fla::MediaSwfEmpty));
    page->m_Name = page->m_PageId = "Button";
    page->m_Tooltip = "A push button";
    page->m_ClassName = "mx.controls.Button";
    page->m_Source = "<componentPackage/>";
    page->m_Implementation.m_Name = "Button.swf";
    page->m_Implementation.m_Data.m_Buffer = {'F', 'W', 'S', 7};
    page->m_MovieBounds = Fla::CRectangle(0, 2000, 0, 440);
    // AddParameter draws each parameter's identifier from the document's generator, which the
    // identifiers test relies on.
    Fla::CSwfParameter& label = page->AddParameter();
    label.m_Name = "label";
    Fla::SetStringValue(label, "Button");
    Fla::CSwfParameter& placement = page->AddParameter();
    placement.m_Name = "labelPlacement";
    placement.m_Type = Fla::CSwfParameter::List;
    placement.m_Values = {"", "left", "right"};
    // "right" is the third value, so the list's selected index becomes 2, as the placement test
    // checks.
    Fla::SetStringValue(placement, "right");
    page->m_Node = Node("Button");
    Fla::CSwfNode asset = Node("ButtonSkin");
    // The child node has an include and a script, so nested sets and texts are both written.
    asset.m_Includes.Insert(Node("Border"));
    asset.m_SourceName = "ButtonSkin";
    asset.m_Script = "#initclip\n#endinitclip";
    page->m_Node.m_Children.Insert(asset);
    return page;
}

} // namespace

TEST(ComponentParameters, ValuesAreSetByTypeAndFoundByName)
{
    Fla::CIdentifierGenerator identifiers;
    struct Case {
        Fla::CSwfParameter::Type type;
        std::vector<std::string> values;
        std::string text;
        std::vector<std::string> afterValues;
        std::uint32_t selected;
    };
    // Traced through SetStringValue: a string's single value is replaced; a number replaces only
    // its first value; an array loses all its values; a list selects the text's index when it is
    // found (center gives 2) and keeps its index when it is not; a boolean gets the text as its
    // only value.
    for (const Case& c : {Case{Fla::CSwfParameter::String, {""}, "hello", {"hello"}, 0},
                          Case{Fla::CSwfParameter::Number, {"1", "2"}, "42", {"42", "2"}, 0},
                          Case{Fla::CSwfParameter::Array, {"a", "b"}, "ignored", {}, 0},
                          Case{Fla::CSwfParameter::List, {"", "left", "center", "right"}, "center", {"", "left", "center", "right"}, 2},
                          Case{Fla::CSwfParameter::List, {"", "left"}, "middle", {"", "left"}, 1},
                          Case{Fla::CSwfParameter::Boolean, {}, "true", {"true"}, 0}}) {
        SCOPED_TRACE(c.text);
        Fla::CSwfParameter parameter(identifiers);
        parameter.m_Type = c.type;
        parameter.m_Values = c.values;
        // Lists start at index 1, so a miss can be seen to keep it; other types start at 0.
        parameter.m_Selected = 1;
        if (c.type != Fla::CSwfParameter::List)
            parameter.m_Selected = 0;
        Fla::SetStringValue(parameter, c.text);
        EXPECT_EQ(parameter.m_Values, c.afterValues);
        EXPECT_EQ(parameter.m_Selected, c.selected);
    }

    std::vector<Fla::CSwfParameter> parameters;
    // Two parameters share the name a, to show which of them the search returns.
    for (const char* name : {"a", "b", "a"}) {
        parameters.emplace_back(identifiers);
        parameters.back().m_Name = name;
    }
    EXPECT_EQ(Fla::FindParameterByName(parameters, "a"), &parameters[0]) << "the first of that name";
    EXPECT_EQ(Fla::FindParameterByName(parameters, "b"), &parameters[1]);
    EXPECT_EQ(Fla::FindParameterByName(parameters, "c"), nullptr);
}

TEST(ComponentNodes, RecordsNestAndSetsKeepOneNodeAName)
{
    Fla::CSwfNode leaf = Node("a");
    // Each text is written as FF FE FF, a character count and UTF-16 units; an empty text has a
    // count of 0.
    EXPECT_EQ(HexText(RecordBytes(leaf, V::Version3)),
              HexText(Hex("04 FFFEFF01 6100 FFFEFF00 00000000 00000000 00000000 00000000 00000000 FFFEFF00 FFFEFF00")));

    Fla::CSwfNode root = Node("r");
    root.m_FileName = "f";
    root.m_Modified = 7;
    // Insert returns whether the node joined the set; a second b is refused because names decide
    // equality.
    EXPECT_TRUE(root.m_Children.Insert(Node("b")));
    EXPECT_TRUE(root.m_Children.Insert(Node("a")));
    EXPECT_FALSE(root.m_Children.Insert(Node("b"))) << "equal names collapse";
    EXPECT_TRUE(root.m_ExportAfter.Insert(Node("x")));
    root.m_Script = "s";
    const Bytes empty = Hex("FFFEFF00");
    // leafOf builds the bytes of a childless node with a one-letter name, in the same form the
    // first check wrote for a.
    const auto leafOf = [&](const char* name) {
        return Join({Hex("04 FFFEFF01"), Bytes{static_cast<std::uint8_t>(name[0]), 0}, empty, Hex("00000000 00000000 00000000 00000000 00000000"),
                     empty, empty});
    };
    // The children come out as a then b, although b was inserted first, each preceded by its name;
    // the export-after set holding x follows, then the script s.
    const Bytes expected = Join({Hex("04 FFFEFF01 7200 FFFEFF01 6600 07000000 01000000 02000000"), Hex("FFFEFF01 6100"), leafOf("a"),
                                 Hex("FFFEFF01 6200"), leafOf("b"), Hex("00000000 01000000"), leafOf("x"), empty,
                                 Hex("FFFEFF01 7300")});
    EXPECT_EQ(HexText(RecordBytes(root, V::Version3)), HexText(expected)) << "children in name order, each named first";
}

TEST(ComponentPages, PagesWriteAtEveryVersionThatHoldsThem)
{
    // Version 1 is left out; pages are checked from version 2 on.
    for (V version : {V::Version2, V::Version3, V::Version4}) {
        SCOPED_TRACE(version);
        Fla::CFla document;
        Fla::CSwfPage* page = FilledPage(document);
        document.Renumerate();
        const Bytes tagged = TaggedBytes(*page, version);
        const MediaEntries entries = ReadMediaEntries(Join({tagged, Hex("0000 0200")}), version);
        ASSERT_EQ(entries.records.size(), 1u);
        const MediaRecord& read = entries.records[0];
        EXPECT_EQ(read.className, "CSwfPage");
        EXPECT_EQ(read.schema, 1);
        // Offset plus size reaching the end shows that no byte of the record is left unread.
        EXPECT_EQ(read.offset + read.size, tagged.size()) << "the reader takes the whole record";
        EXPECT_EQ(read.Text("stream"), "Media 1");
        EXPECT_EQ(read.Text("name"), "Button");
        EXPECT_EQ(read.Text("page.tooltip"), "A push button");
        EXPECT_EQ(read.Text("page.className"), "mx.controls.Button");
        EXPECT_EQ(read.Text("page.implementation.name"), "Button.swf");
        EXPECT_EQ(read.Value("parameters"), 2u);
        EXPECT_EQ(read.Text("page.source"), "<componentPackage/>");
        EXPECT_EQ(read.Text("page.id"), "Button");
        EXPECT_EQ(read.Value("page.xmax"), 2000u);
        EXPECT_EQ(read.Value("page.ymax"), 440u);
        EXPECT_EQ(read.Text("node.childName"), "ButtonSkin");
        // The icon: a bitmap item without a stream, then the placeholder payload.
        EXPECT_NE(Find(tagged, Join({Hex("06 05 4D00 6500 6400 6900 6100 FFFEFF00")})), std::string::npos);
        EXPECT_NE(Find(tagged, Hex("03 05 1C00 0700 0700 00000000 8C000000 00000000 8C000000 0101 7700")), std::string::npos);
    }
}

TEST(ComponentPages, ParametersDrawTheDocumentsIdentifiers)
{
    Fla::CFla one;
    Fla::CFla two;
    const Fla::CSwfPage* first = FilledPage(one);
    const Fla::CSwfPage* second = FilledPage(two);
    EXPECT_EQ(first->m_Parameters[0].m_Identifier, second->m_Parameters[0].m_Identifier) << "same document, same identifiers";
    // Within one page, each parameter draws fresh bytes.
    EXPECT_NE(first->m_Parameters[0].m_Identifier, first->m_Parameters[1].m_Identifier);
}

TEST(CompiledClipPlacements, PlacementsShowTheirPageWithACopyOfItsParameters)
{
    Fla::CFla document;
    Fla::CPicSwf unplaced;
    unplaced.m_InstanceName = "b1";
    const Bytes none = RecordBytes(unplaced, V::Version3);
    const std::size_t afterMatrix = 14 + 1 + 24;   // peg, version byte, matrix
    EXPECT_EQ(HexText(Bytes(none.begin() + static_cast<long>(afterMatrix), none.begin() + static_cast<long>(afterMatrix) + 6)),
              "01 00 00 00 00 00") << "no page: item number 0";

    // Two pages are filled, so the placed page is numbered 2 and its number cannot be mistaken for
    // a default.
    FilledPage(document);
    Fla::CSwfPage* page = FilledPage(document);
    document.Renumerate();
    Fla::CPicSwf placed;
    placed.m_InstanceName = "b1";
    // SetSwf copies the page's parameters, identifiers and selections included.
    placed.SetSwf(page);
    ASSERT_EQ(placed.m_Parameters.size(), 2u);
    EXPECT_EQ(placed.m_Parameters[1].m_Identifier, page->m_Parameters[1].m_Identifier);
    EXPECT_EQ(placed.m_Parameters[1].m_Selected, 2u);
    for (V version : {V::Version2, V::Version3, V::Version4}) {
        SCOPED_TRACE(version);
        const Bytes record = RecordBytes(placed, version);
        // The peg is 2 bytes shorter before version 3, which moves every later offset.
        const std::size_t pegSize = version >= V::Version3 ? 14 : 12;
        EXPECT_EQ(record[pegSize], version == V::Version2 ? 6 : 7);
        // pegSize + 25 is the same spot as afterMatrix at version 3: 14 + 25 = 39.
        EXPECT_EQ(HexText(Bytes(record.begin() + static_cast<long>(pegSize) + 25, record.begin() + static_cast<long>(pegSize) + 31)),
                  "01 00 00 00 02 00") << "the second page";
        const Bytes script = RecordBytes(Fla::CActionScript(), version);
        // The instance name b1 follows the empty script directly after the page number, at pegSize
        // + 31.
        EXPECT_EQ(Find(record, Join({script, Hex("FFFEFF02 6200 3100 02 02000000")})), pegSize + 31);
        // The tail gains one byte from version 3 on.
        const Bytes tail = Join({Hex("00000000 00000000 01 02 000000 FFFEFF00"), version >= V::Version3 ? Hex("00") : Bytes()});
        EXPECT_EQ(Bytes(record.end() - static_cast<long>(tail.size()), record.end()), tail);
    }
    // Clone must copy every written field, parameters included, for the bytes to match.
    const std::unique_ptr<Fla::CPlaceObject> clone = placed.Clone();
    EXPECT_EQ(RecordBytes(*clone, V::Version4), RecordBytes(placed, V::Version4));
}
