/*
 * Checks the bytes that timeline records write at each stream version against hex built by hand,
 * and how layers, pages and frames are created, copied and drawn later. Expected records are
 * spliced from shared fragments such as kNotPlaced and LayerV4, and both sides go through HexText
 * so a failure shows readable hex. Counted drawings let tests see when, and how often, a page left
 * to a drawing gets drawn. Corpus tests read streams from documents the authoring tool saved and
 * compare them with ours, allowing only a stated number of differing bytes.
 */
#include "fla/common/IdentifierGenerator.h"
#include "fla/document/Page.h"
#include "fla/tests/support/OleJudges.h"
#include "fla/tests/support/RecordBytes.h"
#include "fla/timeline/Folder.h"
#include "fla/timeline/PicFrame.h"
#include "fla/timeline/SwfFile.h"

#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

using namespace fla_testing;
using V = Fla::CStream::Version;

namespace {

// The tail an unplaced peg writes after its version byte and 01, as the default CPeg records below
// show; layer, page and frame records carry it too.
const std::string kNotPlaced = "0000 00000080 00000080";
const std::string kIdentity = "00000100 00000000 00000000 00000100 00000000 00000000";
// The frame record at version 1 and the tweened one at version 4 both carry exactly these bytes
// after kIdentity.
const std::string kEmptyShape = "05 00000000 0000 0000 00 00000000";

// The record of a layer without frames at version 4.
std::string LayerV4(const std::string& wideName, const std::string& type, const std::string& parent)
{
    // The layer's unplaced peg comes first; the top-level layers here pass 0000 as parent, while
    // the child test passes 0180 followed by its folder's full record.
    return "05 01 " + kNotPlaced + " 00 00  0B " + wideName + " 00 00 00 FFFFFFFF 4F80FFFF 00000000 01000000 " + type +
           " " + parent + " 01 01";
}

// Written once, before the first layer record of a page; the child test counts it as object 1.
const std::string kLayerClass = "FFFF 0100 0900 435069634C61796572";   // "CPicLayer", schema 1
const std::string kWideLayerName = "FFFEFF 08 4C00 6100 7900 6500 7200 2000 2500 6400";   // "Layer %d"

} // namespace

TEST(TimelineRecords, PegHeadAndTail)
{
    Fla::CPeg placed;
    placed.m_X = 20;
    placed.m_Y = -20;
    placed.m_A = 1;
    placed.m_B = 1;
    placed.m_C = 9;
    // An unplaced peg writes its version byte, 01 and kNotPlaced; a placed one writes 02 and its
    // fields, m_X 20 as 14000000 and m_Y -20 as ECFFFFFF, little-endian two's complement. At
    // versions 3 and 4 the lead byte is 04 and 05.
    EXPECT_EQ(HexText(RecordBytes(Fla::CPeg(), V::Version1)), HexText(Hex("01 01 " + kNotPlaced)));
    EXPECT_EQ(HexText(RecordBytes(Fla::CPeg(), V::Version2)), HexText(Hex("02 01 " + kNotPlaced)));
    EXPECT_EQ(HexText(RecordBytes(placed, V::Version3)), HexText(Hex("04 02 0000 14000000 ECFFFFFF 00 09")));
    EXPECT_EQ(HexText(RecordBytes(placed, V::Version4)), HexText(Hex("05 02 0000 14000000 ECFFFFFF 00 09")));
}

TEST(TimelineRecords, PageWithOneEmptyLayer)
{
    Fla::CPicPage page;
    // Called only for its effect of making the page's one layer, which the record below holds with
    // the default name from kWideLayerName and type 00.
    page.GetFirstLayer();
    EXPECT_EQ(HexText(RecordBytes(page, V::Version4)),
              HexText(Hex("05 01 " + kLayerClass + " " + LayerV4(kWideLayerName, "00", "0000") + " " + kNotPlaced +
                          " 00 00  07 0200 0100 00000000 0000 0000")));
    // Only the first two bytes are checked at version 2: five characters of HexText are two bytes
    // and the space between.
    EXPECT_EQ(HexText(RecordBytes(page, V::Version2)).substr(0, 5), "02 01");
    EXPECT_EQ(page.GetFirstLayer(), page.GetLayers()[0]) << "the first layer is made once";
}

TEST(TimelineRecords, ChildLayersComeFirstAndReferToTheirFolder)
{
    Fla::CPicPage page;
    Fla::CPicLayer* folder = page.GetFirstLayer();
    // Made a folder before the child is added; its record below writes type 03 where the plain
    // child writes 00.
    folder->SetLayerType(Fla::kFolderLayer);
    folder->m_Name = "F";
    // Adding through GetChildren sets the child's m_Parent and gives it position 0, as the next
    // checks show.
    Fla::CPicLayer* child = folder->GetChildren().Add();
    child->m_Name = "C";
    EXPECT_EQ(child->m_Parent, folder);
    EXPECT_EQ(child->m_Position, 0u);
    // Class 1, the child 2; its parent record follows in full as object 3 and is then
    // referred to by index.
    const std::string childRecord = LayerV4("FFFEFF 01 4300", "00", "0180 " + LayerV4("FFFEFF 01 4600", "03", "0000"));
    // Inside the page record the child comes first, and the later mention of its folder is the two
    // bytes 0300 instead of a second copy of the folder's record.
    EXPECT_EQ(HexText(RecordBytes(page, V::Version4)),
              HexText(Hex("05 01 " + kLayerClass + " " + childRecord + " 0300 " + kNotPlaced +
                          " 00 00  07 0200 0100 00000000 0000 0000")));
}

TEST(TimelineRecords, LayerTypeAndFrames)
{
    Fla::CPicLayer layer;
    // The first call creates the first frame and later calls return that same frame, so the
    // AddFrame after it brings the count to 2.
    Fla::CPicFrame* first = layer.GetFirstFrame();
    EXPECT_EQ(layer.GetFirstFrame(), first);
    layer.AddFrame();
    EXPECT_EQ(layer.GetFrameCount(), 2u);
    // Switching to a folder drops both frames; the frame added afterwards survives the second
    // switch, so setting the folder type again does not drop frames.
    layer.SetLayerType(Fla::kFolderLayer);
    EXPECT_EQ(layer.GetFrameCount(), 0u) << "a folder layer holds no frames";
    layer.AddFrame();
    layer.SetLayerType(Fla::kFolderLayer);
    EXPECT_EQ(layer.GetFrameCount(), 1u) << "the same type again changes nothing";
    EXPECT_EQ(layer.GetLayerType(), Fla::kFolderLayer);
}

TEST(TimelineRecords, CopiedLayersOwnClonesOfTheirFramesAndChildren)
{
    auto original = std::make_unique<Fla::CPicLayer>();
    // Set so the check below can show the copy resets m_X to CPeg::kNotPlaced instead of carrying
    // 5 over.
    original->m_Peg.m_X = 5;
    original->m_Name = "Original";
    original->GetFirstFrame()->m_Label = "first";
    Fla::CPicLayer* child = original->GetChildren().Add();
    child->GetFirstFrame()->m_Label = "child";
    const Fla::CPicLayer copy(*original);
    // Taken before the original is freed; equal bytes after reset show the copy's frame and child
    // live on without it.
    const Bytes before = RecordBytes(copy, V::Version2);
    original.reset();
    EXPECT_EQ(copy.m_Peg.m_X, Fla::CPeg::kNotPlaced) << "a copy is not placed";
    EXPECT_EQ(copy.m_Name, "Original");
    ASSERT_EQ(copy.GetFrameCount(), 1u);
    EXPECT_EQ(copy.GetFrame(0)->m_Label, "first");
    ASSERT_EQ(copy.GetChildren().GetSize(), 1u);
    // The cloned child's m_Parent points at the copy, not at the freed original.
    EXPECT_EQ(copy.GetChildren()[0]->m_Parent, &copy);
    EXPECT_EQ(copy.GetChildren()[0]->GetFrame(0)->m_Label, "child");
    EXPECT_EQ(RecordBytes(copy, V::Version2), before) << "the copy does not depend on the original";
}

namespace {

// Two layers, one with a labelled frame: what a timeline drawn later draws.
void DrawTwoLayers(Fla::CPicLayerList& layers)
{
    // Only the second layer gets a labelled frame, so "Back" at index 0 and "Front" at index 1 can
    // be told apart by name and by bytes.
    layers.Add()->m_Name = "Back";
    Fla::CPicLayer* front = layers.Add();
    front->m_Name = "Front";
    front->GetFirstFrame()->m_Label = "late";
}

// Draws two layers and counts how often it was asked to; says it places symbols or not
// as told.
class CCountedDrawing : public Fla::CTimelineDrawing {
public:
    // placesSymbols defaults to true, so the deferred-drawing tests get a drawing that says it
    // places symbols.
    explicit CCountedDrawing(int& draws, bool placesSymbols = true) : m_Draws(draws), m_PlacesSymbols(placesSymbols) {}
    void Draw(Fla::CPicLayerList& layers) override
    {
        // Each call adds one to the caller's counter, so a test sees how many times the page drew.
        ++m_Draws;
        DrawTwoLayers(layers);
    }
    bool PlacesSymbols() const override { return m_PlacesSymbols; }

private:
    // A reference to the caller's counter, which must outlive the drawing; the tests declare it
    // before the page that owns the drawing, so it is destroyed after.
    int& m_Draws;
    bool m_PlacesSymbols;
};

// A drawing that does not say whether it places symbols.
class CSilentDrawing : public Fla::CTimelineDrawing {
public:
    // Overrides only Draw and leaves PlacesSymbols to CTimelineDrawing; a page left to it still
    // reports that it may place symbols.
    void Draw(Fla::CPicLayerList& layers) override { DrawTwoLayers(layers); }
};

} // namespace

// A timeline left to a drawing is drawn once, when its layers are first asked for or
// written, and then reads and writes as one drawn at once; let go unasked, it is never
// drawn.
TEST(TimelineRecords, TimelinesDrawnLaterAreTheSameDrawnOnce)
{
    Fla::CPicPage now;
    DrawTwoLayers(now.GetLayers());
    // Reference bytes of a page drawn at once; every deferred case must write exactly these.
    const Bytes drawn = RecordBytes(now, V::Version4);

    // Each case names the first request made of the page and performs it; the loop then checks
    // that this one request drew the page once and that the write and read after it draw nothing
    // more.
    const struct {
        const char* firstAsk;
        std::function<void(Fla::CPicPage&)> ask;
    } cases[] = {
        {"written", [](Fla::CPicPage& page) { RecordBytes(page, V::Version4); }},
        {"layers", [](Fla::CPicPage& page) { EXPECT_EQ(page.GetLayers().GetSize(), 2u); }},
        {"layers of a const page",
         [](Fla::CPicPage& page) { EXPECT_EQ(std::as_const(page).GetLayers()[1]->m_Name, "Front"); }},
        {"first layer", [](Fla::CPicPage& page) { EXPECT_EQ(page.GetFirstLayer()->m_Name, "Back"); }},
        {"copied",
         [&drawn](Fla::CPicPage& page) {
             // Copying an undrawn page draws it, and the copy writes the same bytes as the
             // reference.
             const Fla::CPicPage copy(page);
             EXPECT_EQ(RecordBytes(copy, V::Version4), drawn);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstAsk);
        // A fresh counter and page per case, so each case sees only its own draw.
        int draws = 0;
        Fla::CPicPage later;
        later.DrawLater(std::make_unique<CCountedDrawing>(draws));
        EXPECT_EQ(draws, 0) << "nothing is drawn before it is asked for";
        c.ask(later);
        EXPECT_EQ(draws, 1);
        // Comes after the first request, so the count must stay 1 through this write and the layer
        // read that follows.
        EXPECT_EQ(RecordBytes(later, V::Version4), drawn);
        EXPECT_EQ(later.GetLayers().GetSize(), 2u);
        EXPECT_EQ(draws, 1) << "drawn once";
    }

    int draws = 0;
    Fla::CPicPage released;
    released.DrawLater(std::make_unique<CCountedDrawing>(draws));
    // Released before anything asked for the layers, so the counter stays 0 and the page ends with
    // no layers.
    released.ReleaseLayers();
    EXPECT_TRUE(released.GetLayers().IsEmpty());
    EXPECT_EQ(draws, 0) << "a timeline let go is not drawn only to be freed";
    // A page drawn at once can release its layers too, leaving the list empty.
    now.ReleaseLayers();
    EXPECT_TRUE(now.GetLayers().IsEmpty());
}

// Whether a timeline is drawn, and whether it may place symbols, are answered without
// drawing it: only layers left to a drawing that says it places none may not; layers
// drawn may, whatever they hold, and so may those of a drawing that does not say.
TEST(TimelineRecords, WhatATimelineMayPlaceIsAnsweredWithoutDrawingIt)
{
    Fla::CPicPage now;
    DrawTwoLayers(now.GetLayers());
    EXPECT_TRUE(now.IsDrawn());
    EXPECT_TRUE(now.MayPlaceSymbols());

    Fla::CPicPage silent;
    silent.DrawLater(std::make_unique<CSilentDrawing>());
    EXPECT_FALSE(silent.IsDrawn());
    EXPECT_TRUE(silent.MayPlaceSymbols());

    // Both answers are read while the counter is still 0, so they come from the drawing itself and
    // not from drawing the layers.
    for (const bool places : {true, false}) {
        SCOPED_TRACE(places ? "places symbols" : "places none");
        int draws = 0;
        Fla::CPicPage later;
        later.DrawLater(std::make_unique<CCountedDrawing>(draws, places));
        EXPECT_FALSE(later.IsDrawn());
        EXPECT_EQ(later.MayPlaceSymbols(), places);
        EXPECT_EQ(draws, 0);
        // Called only to make the page draw; the list it returns is not needed.
        later.GetLayers();
        EXPECT_TRUE(later.IsDrawn());
        EXPECT_TRUE(later.MayPlaceSymbols()) << "drawn, the layers answer for themselves";
        EXPECT_EQ(draws, 1);
    }
}

TEST(TimelineRecords, Frames)
{
    // Shared head and tail of a default frame record at version 1; the frame-specific bytes sit
    // between them.
    const std::string framePrefixV1 = "01 01 " + kNotPlaced + " 02 " + kIdentity + " " + kEmptyShape + " 16 0100";
    const std::string frameTailV1 = "0000 0100 00  00000000FFFFFF3FFFFF  00  01 000000010000 00AE72000000000000 00"
                                    "  00000000 00000000 00000000 00000000 00000000 00 01000000 00000000 00000000";
    // A new frame: packed flags 02, no q, no sound.
    EXPECT_EQ(HexText(RecordBytes(Fla::CPicFrame(), V::Version1)),
              HexText(Hex(framePrefixV1 + " 00 02 0000 0000 " + frameTailV1)));

    Fla::CPicFrame tweened;
    // Sets m_Tween from the tween kind and the count 3; the test expects the single value 0x31.
    tweened.SetTween(Fla::MotionTween, 3);
    tweened.m_Q = 2;
    tweened.m_P = -1;
    tweened.m_Flags |= Fla::CPicFrame::Anchor | Fla::CPicFrame::Flag3;
    tweened.m_Label = "go";
    tweened.m_Script.m_Source = "stop();";
    tweened.m_SoundInfo.m_LoopCount = 5;
    // The record writes the loop count 5 as 0500 and the flags byte as 02: the kLoops bit does not
    // appear in the written flags.
    tweened.m_SoundInfo.m_Flags = Fla::CSoundInfo::kLoops | 2;
    EXPECT_EQ(tweened.m_Tween, 0x31);
    // Label and script are written as wide strings of 2 and 7 units, the lengths of "go" and
    // "stop();".
    EXPECT_EQ(HexText(RecordBytes(tweened, V::Version4)),
              HexText(Hex("05 01 " + kNotPlaced + " 00 00  06 " + kIdentity + " 05 00000000 0000 0000 00 00000000"
                          "  1A 0100 01 16 FEFF 0000  0000 0500 02  00000000FFFFFF3FFFFF  FFFEFF 02 6700 6F00"
                          "  05 000000010000 00AE72000000000000 00000000 FFFEFF 07 7300 7400 6F00 7000 2800 2900 3B00"
                          "  03000000 FFFFFFFF 00000000 00000000 00000000 FFFEFF00 01000000 00000000 01000000"
                          "  01000000 00000000")));
}

TEST(TimelineRecords, SoundInfoAndScript)
{
    Fla::CSoundInfo sound;
    sound.m_LoopCount = 9;
    sound.m_Flags = 0x05;
    // The count 9 has no loop bit beside it, so 1 is written as 0100 and the flags as 05.
    EXPECT_EQ(HexText(RecordBytes(sound, V::Version1)), HexText(Hex("0000 0100 05"))) << "no loop flag: one play";
    // With bit 0x80 also set the count 9 is written as 0900, while the flags byte stays 05 without
    // that bit.
    sound.m_Flags = 0x85;
    EXPECT_EQ(HexText(RecordBytes(sound, V::Version1)), HexText(Hex("0000 0900 05")));

    Fla::CActionScript script;
    script.m_Source = "x";
    // The same fixed block precedes the source at all three versions.
    const std::string dump = "000000010000 00AE72000000000000";
    // Version 1 writes the source as a length byte and one byte per character, versions 3 and 4 as
    // a wide string, version 4 with four zero bytes before it; the lead byte reads 01, 04 and 05.
    EXPECT_EQ(HexText(RecordBytes(script, V::Version1)), HexText(Hex("01 " + dump + " 01 78")));
    EXPECT_EQ(HexText(RecordBytes(script, V::Version3)), HexText(Hex("04 " + dump + " FFFEFF 01 7800")));
    EXPECT_EQ(HexText(RecordBytes(script, V::Version4)), HexText(Hex("05 " + dump + " 00000000 FFFEFF 01 7800")));
}

TEST(TimelineRecords, LibraryEntries)
{
    Fla::CLibEntry folder;
    folder.m_Timestamp = 0x01020304;
    folder.m_Id = 0x0A;
    // Built with &folder as its parent: the record begins with the folder's timestamp 0x01020304
    // and id 0x0A, each little-endian, before its own 0x11121314 and 0xC1.
    Fla::CLibEntry exported(&folder);
    exported.m_Timestamp = 0x11121314;
    exported.m_Id = 0xC1;
    exported.m_Flags = 0x16;
    exported.m_Linkage = "L";
    exported.m_Name = "N";
    EXPECT_EQ(HexText(RecordBytes(exported, V::Version1)),
              HexText(Hex("05000000 01000000 04030201 0A000000 01000000 14131211 C1000000 00000000 03"
                          " 01000000 01 4C 00 07 01000000 00 01 4E 00000000 00000000 0100000000000000FFFFFFFF")));
    Fla::CLibEntry imported;
    imported.m_Timestamp = 0;
    imported.m_Id = 0;
    imported.m_Flags = 0x18 | Fla::CLibEntry::Flag0 | Fla::CLibEntry::Flag5;
    EXPECT_EQ(HexText(RecordBytes(imported, V::Version3)),
              HexText(Hex("06000000 01000000 00000000 00000000 01000000 00000000 00000000 01000000 07"
                          " 02000000 FFFEFF00 FFFEFF00 FFFEFF00 00 02000000 FFFEFF00 FFFEFF00 00000000 01000000"
                          " 0100000000000000FFFFFFFF 00 FFFEFF00 00")));
    // The version-2 length as a sum of field widths: 36 + 1 + 12 + 1 + 4 + 8 + 4 + 4 + 12 + 1 = 83
    // bytes.
    EXPECT_EQ(RecordBytes(imported, V::Version2).size(), 4u * 9 + 1 + 4 * 3 + 1 + 4 + 4 * 2 + 4 + 4 + 12 + 1);
}

TEST(TimelineRecords, FoldersAndEmbeddedFiles)
{
    Fla::CFolder folder;
    folder.m_Entry.m_Timestamp = 0;
    // Written alone so the folder record can be checked as its own head followed by exactly these
    // bytes.
    const Bytes entry = RecordBytes(folder.m_Entry, V::Version1);
    // The head is 03000000, then the name's length 0A, ten, and its ten bytes.
    EXPECT_EQ(RecordBytes(folder, V::Version1), Join({Hex("03000000 0A 54686520466F6C646572"), entry}));
    // Fourteen characters cover five bytes (5 × 3 − 1); at version 2 the lead is 04000000 and the
    // name opens with FF instead of a length byte.
    EXPECT_EQ(HexText(RecordBytes(folder, V::Version2)).substr(0, 14), "04 00 00 00 FF");

    Fla::CSwfFile file;
    file.m_Name = "a";
    file.m_Data.m_Buffer = {1, 2, 3};
    file.m_Value = 7;
    // At version 1 the name "a" is 01 61, the data a 4-byte count 3 and its bytes, m_Value 7 as
    // 07000000; version 2 changes the lead byte to 03 and writes the name wide.
    EXPECT_EQ(HexText(RecordBytes(file, V::Version1)), HexText(Hex("02 01 61 03000000 010203 07000000")));
    EXPECT_EQ(HexText(RecordBytes(file, V::Version2)), HexText(Hex("03 FFFEFF 01 6100 03000000 010203 07000000")));
}

TEST(TimelineRecords, ComponentParameters)
{
    // Seed 1 makes the drawn identifiers repeatable, which the last check relies on.
    Fla::CIdentifierGenerator identifiers(1);
    Fla::CSwfParameter parameter(identifiers);
    parameter.m_Name = "p";
    std::string id;
    // The identifier becomes uppercase hex without spaces so it can be spliced into the expected
    // record; hex holds two digits and the terminating NUL.
    for (std::uint8_t b : parameter.m_Identifier) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", b);
        id += hex;
    }
    EXPECT_EQ(HexText(RecordBytes(parameter, V::Version4)),
              HexText(Hex("03 FFFEFF 01 7000 08 0100 01000000 00000000 00000000 FFFEFF00 0100 00000000 FFFEFF00 00 " +
                          id + " FFFEFF00 00000000")));
    EXPECT_EQ(HexText(RecordBytes(parameter, V::Version1)),
              HexText(Hex("01 01 70 01 0100 01000000 00000000 00000000 00 00 00 " + id)));

    // Drawn from the same generator after parameter, so it takes the next identifier.
    const Fla::CSwfParameter second(identifiers);
    EXPECT_NE(second.m_Identifier, parameter.m_Identifier) << "each parameter draws its own identifier";
    // Copying keeps the identifier instead of drawing a new one.
    const Fla::CSwfParameter copy(parameter);
    EXPECT_EQ(copy.m_Identifier, parameter.m_Identifier);
    Fla::CIdentifierGenerator again(1);
    EXPECT_EQ(Fla::CSwfParameter(again).m_Identifier, parameter.m_Identifier) << "the same seed, the same identifiers";
}

namespace {

Bytes CorpusStream(const std::string& file, const std::string& stream)
{
    // Reads the corpus document's compound file and keeps only the named stream.
    return ReadWithOlefile(testing_support::CorpusPath(file))[stream];
}

// Compares with the bytes the authoring tool wrote, all but `ignored` differing bytes.
void ExpectSameBytesBut(const Bytes& ours, const Bytes& theirs, std::size_t ignored, const std::string& what)
{
    // Sizes are asserted first because the loop indexes both buffers up to ours.size().
    ASSERT_EQ(ours.size(), theirs.size()) << what << "\nours:   " << HexText(ours) << "\ntheirs: " << HexText(theirs);
    std::size_t differing = 0;
    // Counts every differing position; which positions differ is not checked, only that there are
    // at most `ignored`.
    for (std::size_t i = 0; i < ours.size(); ++i)
        differing += ours[i] != theirs[i];
    EXPECT_LE(differing, ignored) << what << "\nours:   " << HexText(ours) << "\ntheirs: " << HexText(theirs);
}

} // namespace

TEST(TimelineCorpus, DocumentPageEntriesMatchTheToolsOwn)
{
    // Single-scene documents saved by the authoring tool at versions 6, 7 and 8: the entry
    // starts after the head of "Contents" and is followed by the end of the page list.
    struct Case {
        const char* file;
        V version;
        std::size_t head;
    };
    // head is where the page entry starts in "Contents": 15, 19 and 23 bytes for versions 6, 7 and
    // 8.
    for (const Case& c : {Case{"swf-tags/DefineEditText-MX.fla", V::Version1, 15},
                          Case{"ruffle-avm1/bitand/test.fla", V::Version2, 19},
                          Case{"ruffle-avm1/edittext_antialiastype/test.fla", V::Version3, 23}}) {
        SCOPED_TRACE(c.file);
        const Bytes contents = CorpusStream(c.file, "Contents");
        Fla::CPage page;
        page.m_Resource.m_Number = 1;   // the tool names its first scene's stream "Page 1"
        page.m_Resource.m_Numbered = true;
        page.m_Entry.m_Name = "Scene 1";
        page.m_Entry.m_Entry.m_Timestamp = 0x11223344;
        page.m_Entry.m_Entry.m_Id = 0x55667788;
        // Only the version-3 case sets m_Bounds, every coordinate INT32_MIN, so our entry matches
        // the tool's bytes.
        if (c.version == V::Version3)
            page.m_Entry.m_Bounds = Fla::CRectangle(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN);
        // First written with the placeholder timestamp 0x11223344 and id 0x55667788, whose
        // little-endian bytes are searched for next.
        Bytes ours = TaggedBytes(page.m_Entry, c.version);
        // Take the tool's timestamp and id of the library entry.
        const std::size_t at = Find(ours, Hex("44332211 88776655"));
        ASSERT_NE(at, std::string::npos);
        // Room for the entry plus the 8 bytes checked after it.
        ASSERT_GE(contents.size(), c.head + ours.size() + 8);
        const Bytes theirs(contents.begin() + static_cast<long>(c.head),
                                contents.begin() + static_cast<long>(c.head + ours.size()));
        // Rebuilt little-endian from the tool's bytes; the top byte is cast to uint32 first so
        // shifting it by 24 cannot overflow int. m_Id takes only two bytes.
        page.m_Entry.m_Entry.m_Timestamp = theirs[at] | theirs[at + 1] << 8 | theirs[at + 2] << 16 |
                                           static_cast<std::uint32_t>(theirs[at + 3]) << 24;
        page.m_Entry.m_Entry.m_Id = theirs[at + 4] | theirs[at + 5] << 8;
        // Rewritten with the tool's values, so only the second copy of the timestamp may still
        // differ.
        ours = TaggedBytes(page.m_Entry, c.version);
        // The tool's second copy of the timestamp is a later time than the entry's.
        ExpectSameBytesBut(ours, theirs, 4, "the page entry");
        // The end of the page list follows the entry directly.
        EXPECT_EQ(HexText(Bytes(contents.begin() + static_cast<long>(c.head + ours.size()),
                                     contents.begin() + static_cast<long>(c.head + ours.size() + 8))),
                  "00 00 02 00 01 00 02 00");
    }
}

TEST(TimelineCorpus, TimelineMatchesTheToolsOwnButForPegFlagsAndThePlacement)
{
    // The tool's version-6 page: one layer "Layer 1" whose one frame holds a placed bitmap.
    const Bytes theirs = CorpusStream("swf-tags/DefineBitsJpeg2-MX.fla", "Page 1");
    Fla::CPicPage page;
    Fla::CPicLayer* layer = page.GetFirstLayer();
    layer->m_Name = "Layer 1";
    layer->m_Flags |= Fla::CPicLayer::Flag0;
    // The tool's frame plays no sound with a loop count of 0.
    layer->GetFirstFrame()->m_SoundInfo.m_Flags = Fla::CSoundInfo::kLoops;
    // The page is written through a CPageResource made for it.
    const Fla::CPageResource resource(&page);
    const Bytes ours = RecordBytes(resource, V::Version1);
    // Up to the frame's head the bytes are the same, but for the second byte of every
    // head: the tool writes 00 where ours carry 1 in bit 0.
    const std::size_t frameClass = Find(ours, Hex("435069634672616D65"));   // "CPicFrame"
    ASSERT_NE(frameClass, std::string::npos);
    // "CPicFrame" is nine bytes long, so the frame's head starts right after the class name.
    const std::size_t frameHead = frameClass + 9;
    ASSERT_LT(frameHead + 2, ours.size());
    ASSERT_GE(theirs.size(), ours.size()) << "the tool's page holds ours and its placement";
    // Offset 16, offset 33 and the frame head's second byte are the three places where ours hold 1
    // and the tool's hold 0.
    for (std::size_t i : {std::size_t{16}, std::size_t{33}, frameHead + 1}) {
        EXPECT_EQ(ours[i], 1) << i;
        EXPECT_EQ(theirs[i], 0) << i;
    }
    // Every byte before the frame head's second byte matches, those two offsets aside.
    for (std::size_t i = 0; i < frameHead + 1; ++i) {
        if (i != 16 && i != 33) {
            EXPECT_EQ(ours[i], theirs[i]) << "byte " << i;
        }
    }
    // After the frame's head the tool has its placement; the rest is ours, but for the
    // frame's packed flags (the tool sets bit 2 without tween options) and two bytes of
    // the script's fixed block.
    const Bytes ourTail(ours.begin() + static_cast<long>(frameHead + 2), ours.end());
    // Aligned at the end of the tool's page, not at frameHead + 2, because the tool's placement
    // bytes sit between its frame head and this tail.
    const Bytes theirTail(theirs.end() - static_cast<long>(ourTail.size()), theirs.end());
    // The three allowed bytes are the packed flags and the two bytes of the script's block.
    ExpectSameBytesBut(ourTail, theirTail, 3, "the frame after its placements, the layer and the page");
}
