/*
 * Builds whole documents, saves them to memory or to temporary files at each of the four versions,
 * and checks the streams, stream names, library numbering and the bytes of the Contents stream.
 * Some checks compare against documents saved by the authoring tool, read from a corpus with
 * olefile. Others fix the clock through SOURCE_DATE_EPOCH so that saves can be compared byte for
 * byte. Save reports failure through its return value and GetSaveError, and several tests rely on
 * both.
 */
#include "fla/document/Fla.h"
#include "fla/tests/support/DocumentSupport.h"
#include "fla/tests/support/OleJudges.h"
#include "fla/tests/support/RawPayload.h"
#include "fla/tests/support/RecordBytes.h"
#include "fla/timeline/PicFrame.h"

#include "LowCoreBase/base/Str.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <set>

using namespace fla_testing;
using testing_support::TempDir;
using V = Fla::CStream::Version;

namespace {

// These are all the versions the saver accepts; the unknown-version test shows that 0 and 5 are
// refused.
constexpr V kVersions[] = {V::Version1, V::Version2, V::Version3, V::Version4};

// A straight edge given only by its anchor offset; the control offsets stay at their defaults.
Fla::CEdge Straight(std::int32_t dx, std::int32_t dy)
{
    Fla::CEdge edge;
    edge.m_AnchorDx = dx;
    edge.m_AnchorDy = dy;
    return edge;
}

// A red square with a black outline, drawn from (x, y).
Fla::CShape Square(std::int32_t x, std::int32_t y)
{
    Fla::CShape shape;
    shape.m_FillStyles.emplace_back();
    shape.m_FillStyles.back().m_Color = Fla::CColor(255, 0, 0, 255);
    shape.m_LineStyles.emplace_back();
    // Only the first edge moves the pen to (x, y) and carries the styles; the four straight edges
    // of 200 close the square.
    Fla::CEdge first = Straight(200, 0);
    first.m_MoveX = x;
    first.m_MoveY = y;
    first.m_LineStyle = 1;
    first.m_FillStyle1 = 1;
    first.m_Flags = Fla::CEdge::StylesApply;
    shape.m_Edges = {first, Straight(0, 200), Straight(-200, 0), Straight(0, -200)};
    // A curve edge with a control point follows the closed square.
    Fla::CEdge curve;
    curve.m_ControlDx = 100;
    curve.m_AnchorDy = 100;
    shape.m_Edges.push_back(curve);
    return shape;
}

// Draws the demo's symbol when it is asked for.
class CSymbolDrawing : public Fla::CTimelineDrawing {
public:
    // Adds one layer holding the same square that BuildDemo draws directly, so the two routes can
    // be compared in the saved file.
    void Draw(Fla::CPicLayerList& layers) override { layers.Add()->GetFirstFrame()->m_Shape = Square(0, 0); }
};

// One scene with two layers, a few frames with shapes and a script, a folder holding a
// movie-clip symbol, and a bitmap and a sound in the library. `symbolDrawnLater` leaves
// the symbol's timeline to be drawn when it is asked for.
void BuildDemo(Fla::CFla& document, bool symbolDrawnLater = false)
{
    // The bitmap is adopted before the sound, and its 5000 raw bytes come back as stream Media 1
    // in the save test.
    Fla::CMediaBits* bits = AdoptRaw(document.m_Bits, std::vector<std::uint8_t>(5000, 0x42), "Image 1");
    Fla::CMediaSound* sound = AdoptRaw(document.m_Sounds, std::vector<std::uint8_t>(100, 0x17), "Sound 2");
    sound->m_SampleRate = 22050;
    sound->m_BitsPerSample = 16;

    Fla::CPicPage& timeline = document.GetFirstPage()->m_Timeline;
    document.GetFirstPage()->m_Entry.m_Name = "Scene 1";
    Fla::CPicLayer* script = timeline.GetFirstLayer();
    script->m_Name = "Script";
    Fla::CPicFrame* first = script->GetFirstFrame();
    first->m_Script.m_Source = "stop();";
    first->m_Label = "start";
    first->m_Sound = sound;
    Fla::CPicLayer* art = timeline.GetLayers().Add();
    art->m_Name = "Art";
    Fla::CPicFrame* square = art->GetFirstFrame();
    square->m_Shape = Square(100, 100);
    // A second fill, a clipped bitmap fill, points at the bitmap, so the shape references a
    // library item.
    square->m_Shape.m_FillStyles.emplace_back(Fla::kClippedBitmapFill);
    square->m_Shape.m_FillStyles.back().m_Bitmap = bits;
    // The art layer gains a second frame holding a moved square with a motion tween.
    Fla::CPicFrame* tween = art->AddFrame();
    tween->m_Shape = Square(300, 100);
    tween->m_Duration = 5;
    tween->SetTween(Fla::MotionTween, 3);

    Fla::CFolder* folder = document.m_Folders.Fabricate();
    folder->m_Name = "Symbols";
    Fla::CSymbol* symbol = document.m_Symbols.Fabricate();
    symbol->m_Entry.m_Name = "Sprite 1";
    symbol->m_Entry.m_SymbolType = Fla::CDocumentPage::MovieClip;
    // The symbol's library entry is filed under the folder through its parent pointer.
    symbol->m_Entry.m_Entry.m_Parent = &folder->m_Entry;
    symbol->m_Entry.m_Entry.m_Name = "Sprite 1";
    // DrawLater hands the timeline to a CSymbolDrawing; the release test shows the saved file is
    // the same either way.
    if (symbolDrawnLater)
        symbol->m_Timeline.DrawLater(std::make_unique<CSymbolDrawing>());
    else
        symbol->m_Timeline.GetFirstLayer()->GetFirstFrame()->m_Shape = Square(0, 0);
}

Bytes SaveToMemory(Fla::CFla& document, V version)
{
    // The buffer is returned even when Save fails; the failure shows up only as a test failure.
    CMemoryStream memory;
    EXPECT_TRUE(document.Save(&memory, version)) << document.GetSaveError();
    return memory.m_Buffer;
}

std::filesystem::path SaveToFile(Fla::CFla& document, V version, const TempDir& dir)
{
    // File names carry the version, for example document-v3.fla, so saves at each version in one
    // directory do not overwrite each other.
    const auto path = dir / ("document-v" + std::to_string(version) + ".fla");
    CFileStream out;
    EXPECT_TRUE(out.Open(path.string(), CFileStream::modeWrite));
    EXPECT_TRUE(document.Save(&out, version)) << document.GetSaveError();
    EXPECT_TRUE(out.Close());
    return path;
}

// The class tags of a stream: name and schema of every new class announced in it.
std::set<std::pair<std::string, int>> ClassTags(const Bytes& stream)
{
    std::set<std::pair<std::string, int>> tags;
    // Scans every offset for FF FF, a schema word and a length word, then a name of 4 to 40
    // letters starting with C. Words are low byte first: FF FF 01 00 08 00 followed by eight
    // letters gives schema 1.
    for (std::size_t i = 0; i + 6 < stream.size(); ++i) {
        if (stream[i] != 0xFF || stream[i + 1] != 0xFF)
            continue;
        const int schema = stream[i + 2] | stream[i + 3] << 8;
        const std::size_t length = stream[i + 4] | stream[i + 5] << 8;
        // The length bounds and the check for C cut out false matches inside pixel or sound data.
        if (length < 4 || length > 40 || i + 6 + length > stream.size() || stream[i + 6] != 'C')
            continue;
        const std::string name(stream.begin() + static_cast<long>(i + 6), stream.begin() + static_cast<long>(i + 6 + length));
        // For the same reason, names holding any character that is not a letter are dropped.
        if (std::all_of(name.begin(), name.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
            tags.emplace(name, schema);
    }
    return tags;
}

// "Page 12" as "Page #".
std::string NumbersAsHash(const std::string& name)
{
    std::string form;
    // Each run of digits becomes one #: in "Page 12", the 1 adds # after the space, and the 2 is
    // skipped because # already ends the text.
    for (char c : name) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            form += c;
        else if (form.empty() || form.back() != '#')
            form += '#';
    }
    return form;
}

// Sets SOURCE_DATE_EPOCH for one scope.
class CFixedClock {
public:
    // The third argument, 1, overwrites any value that is already set.
    explicit CFixedClock(const char* seconds) { setenv("SOURCE_DATE_EPOCH", seconds, 1); }
    ~CFixedClock() { unsetenv("SOURCE_DATE_EPOCH"); }
};

} // namespace

TEST(FlaDocument, NewDocumentHasContentsAndTheFirstPage)
{
    TempDir dir;
    Fla::CFla document;
    const auto path = SaveToFile(document, V::Version4, dir);
    // A new document already numbers its first page 193, before there is any symbol or library
    // entry.
    EXPECT_EQ(document.GetFirstPage()->m_Entry.m_Entry.m_Id, 193u);
    const Streams expected = ExpectedStreams(document, V::Version4);
    // Only Contents and Page 0 are written for an empty document.
    EXPECT_EQ(expected.size(), 2u);
    EXPECT_TRUE(expected.count("Page 0"));
    ExpectReadersAgree(path, expected);
}

TEST(FlaDocument, DemoDocumentSavesAtEveryVersion)
{
    TempDir dir;
    for (V version : kVersions) {
        SCOPED_TRACE(version);
        Fla::CFla document;
        BuildDemo(document);
        const auto path = SaveToFile(document, version, dir);
        const Streams expected = ExpectedStreams(document, version);
        std::set<std::string> names;
        for (const auto& stream : expected)
            names.insert(stream.first);
        // Media 1 and Media 2 are the bitmap and the sound, bitmaps first.
        EXPECT_EQ(names, (std::set<std::string>{"Contents", "Page 0", "Symbol 1", "Media 1", "Media 2"}));
        ExpectReadersAgree(path, expected);
        // Page and symbol streams: byte 1 and the tagged timeline.
        EXPECT_EQ(HexText(Bytes(expected.at("Page 0").begin(), expected.at("Page 0").begin() + 15)),
                  HexText(Hex("01 FFFF 0100 0800 4350696350616765")));
        // A raw payload is stored byte for byte in its stream.
        EXPECT_EQ(expected.at("Media 1"), std::vector<std::uint8_t>(5000, 0x42));
    }
}

TEST(FlaDocument, StreamsAndRecordsAreThoseTheAuthoringToolWrites)
{
    // Heads of "Contents", class names and schemas, compared with documents the tool saved.
    struct Case {
        V version;
        const char* file;
    };
    std::set<std::pair<std::string, int>> toolClasses;
    std::set<std::string> toolNames;   // with numbers as #
    // Corpus documents from two sets supply the tool's stream names and class tags.
    std::vector<std::filesystem::path> files = testing_support::CorpusFiles("swf-tags", ".fla");
    for (const auto& file : testing_support::CorpusFiles("ruffle-avm1", ".fla"))
        files.push_back(file);
    const auto documents = ReadWithOlefile(files);
    EXPECT_EQ(documents.size(), files.size());
    for (const auto& [file, streams] : documents) {
        for (const auto& [name, bytes] : streams) {
            // Numbers are folded to #, so our stream names need to match only the forms the tool
            // uses, not its exact numbering.
            toolNames.insert(NumbersAsHash(name));
            const auto tags = ClassTags(bytes);
            toolClasses.insert(tags.begin(), tags.end());
        }
    }
    ASSERT_FALSE(toolClasses.empty()) << "the corpus documents were not found";
    for (const Case& c : {Case{V::Version1, "swf-tags/DefineButton-MX.fla"}, Case{V::Version2, "ruffle-avm1/bitand/test.fla"},
                          Case{V::Version3, "ruffle-avm1/edittext_antialiastype/test.fla"}}) {
        SCOPED_TRACE(c.file);
        const Bytes theirs = documents.at(testing_support::CorpusPath(c.file).string()).at("Contents");
        Fla::CFla document;
        BuildDemo(document);
        document.Renumerate();
        const Streams ours = ExpectedStreams(document, c.version);
        // The head grows by 4 bytes per version: 15 at version 1, 19 at 2, 23 at 3. Two more bytes
        // reach into the first class tag.
        const std::size_t head = 15 + 4 * (c.version - 1);
        ASSERT_GT(theirs.size(), head + 2);
        EXPECT_EQ(HexText(Bytes(ours.at("Contents").begin(), ours.at("Contents").begin() + static_cast<long>(head) + 2)),
                  HexText(Bytes(theirs.begin(), theirs.begin() + static_cast<long>(head) + 2)))
            << "the head and the first class tag";
        std::set<std::pair<std::string, int>> classes;
        for (const auto& [name, bytes] : ours) {
            // Each stream name we write must have a form the tool also used.
            EXPECT_TRUE(toolNames.count(NumbersAsHash(name))) << name;
            for (const auto& tag : ClassTags(bytes))
                classes.insert(tag);
        }
        // Exactly these classes, with these schemas, appear in the demo's streams at all three
        // versions.
        EXPECT_EQ(classes, (std::set<std::pair<std::string, int>>{{"CDocumentPage", 1}, {"CColorDef", 0}, {"CMediaBits", 1},
                                                                   {"CMediaSound", 1}, {"CPicPage", 1}, {"CPicLayer", 1},
                                                                   {"CPicFrame", 1}}));
        // Each of them must also occur in some tool document.
        for (const auto& tag : classes)
            EXPECT_TRUE(toolClasses.count(tag)) << tag.first << " schema " << tag.second << " is not the tool's";
    }
}

TEST(FlaDocument, NumberingOfStreamsAndLibraryEntries)
{
    Fla::CFla document;
    // The save assigns the names, numbers and ids checked below.
    Fla::CSymbol* first = document.m_Symbols.Fabricate();
    Fla::CSymbol* second = document.m_Symbols.Fabricate();
    Fla::CMediaSound* sound = AdoptRaw(document.m_Sounds, Bytes{1, 2});
    Fla::CMediaBits* bits = AdoptRaw(document.m_Bits, Bytes{3});
    Fla::CFolder* folder = document.m_Folders.Fabricate();
    SaveToMemory(document, V::Version3);
    EXPECT_EQ(first->m_Resource.GetWideName(), L"Symbol 1");
    EXPECT_EQ(second->m_Resource.GetWideName(), L"Symbol 2");
    EXPECT_EQ(second->m_Entry.m_Number, 2u);
    // Bitmaps are numbered before sounds; items count from 1 within their kind.
    EXPECT_EQ(bits->m_Resource.GetWideName(), L"Media 1");
    EXPECT_EQ(sound->m_Resource.GetWideName(), L"Media 2");
    EXPECT_EQ(sound->GetNumber(), 1);
    EXPECT_EQ(bits->GetNumber(), 1);
    // Ids run from 193 in this order: first page, symbols, bitmaps, sounds, folders.
    EXPECT_EQ(document.GetFirstPage()->m_Entry.m_Entry.m_Id, 193u);
    EXPECT_EQ(first->m_Entry.m_Entry.m_Id, 194u);
    EXPECT_EQ(second->m_Entry.m_Entry.m_Id, 195u);
    EXPECT_EQ(bits->m_Entry.m_Id, 196u);
    EXPECT_EQ(sound->m_Entry.m_Id, 197u);
    EXPECT_EQ(folder->m_Entry.m_Id, 198u);
    EXPECT_EQ(HexText(RecordBytes(Fla::CResource<Fla::CFla>(L"Contents", &document), V::Version3)),
              HexText(RecordBytes(Fla::CResource<Fla::CFla>(L"Contents", &document), V::Version3)))
        << "numbering again changes nothing";
}

TEST(FlaDocument, ContentsBlocksFollowTheVersion)
{
    for (V version : kVersions) {
        SCOPED_TRACE(version);
        Fla::CFla document;
        // Setting ActionScript version 2 and a class path adds a fifth pair, which the plain
        // document at the end lacks.
        document.m_ActionScriptVersion = 2;
        document.m_ClassPath = "movie_as";
        document.Renumerate();
        const Bytes contents = RecordBytes(Fla::CResource<Fla::CFla>(L"Contents", &document), version);
        // Background, second colour, frame rate 12 and the fixed block after it.
        EXPECT_NE(Find(contents, Hex("FFFFFFFF C0C0C0FF 00000C 00000003B4000000")), std::string::npos);
        // x0 is the tail that version 2 ends with; version 3 and later add x1 after it; version 1
        // ends with neither.
        const Bytes x0 = Hex("01000000 0A000000 0A000000 12000000 0100 0100 00000000 0000 01000000 FFFFFFFF FFFEFF00"
                             " 01000000 FFFEFF00 0000000000000000");
        const Bytes x1 = Hex("FFFEFF00 FFFEFF00 0000000000000000 FFFFFFFFFFFFFFFF 000000000000000000 CF0101 000000");
        const auto endsWith = [&](const Bytes& tail) {
            return contents.size() >= tail.size() &&
                   Bytes(contents.end() - static_cast<long>(tail.size()), contents.end()) == tail;
        };
        EXPECT_EQ(endsWith(Join({x0, x1})), version >= V::Version3);
        EXPECT_EQ(endsWith(x0), version == V::Version2);
        // The package-path pair is looked for only when its wide text appears at all.
        const Bytes packagePaths = Find(contents, Hex("56006500")) != std::string::npos
                                       ? Hex("FFFEFF 15 5600 6500 6300 7400 6F00 7200 3A00 3A00 5000 6100 6300 6B00 6100 6700"
                                             " 6500 2000 5000 6100 7400 6800 7300 FFFEFF 0A 2E00 2F00 6D00 6F00 7600 6900 6500"
                                             " 5F00 6100 7300")
                                       : Bytes();
        if (version == V::Version1) {
            EXPECT_EQ(Find(contents, Hex("FFFEFF")), std::string::npos) << "version 1 has no wide texts";
            EXPECT_NE(Find(contents, Hex("0100 0F 566563746F723A3A56657273696F6E 01 36")), std::string::npos);
        } else {
            EXPECT_NE(Find(contents, packagePaths), std::string::npos) << "the fifth pair names the class path";
            EXPECT_NE(Find(contents, Hex("01000000 0500 FFFEFF 21")), std::string::npos) << "five pairs";
        }
    }
    Fla::CFla plain;
    const Bytes contents = RecordBytes(Fla::CResource<Fla::CFla>(L"Contents", &plain), V::Version2);
    EXPECT_NE(Find(contents, Hex("01000000 0400 FFFEFF 21")), std::string::npos) << "four pairs";
    EXPECT_EQ(Find(contents, Hex("5000 6100 6300 6B00 6100 6700 6500")), std::string::npos) << "no package paths";
}

TEST(FlaDocument, SettingsReachContents)
{
    Fla::CFla document;
    document.m_FrameRate = 12.5f;
    document.m_Stage = Fla::CRectangle(0, 5500, 0, 4000);
    document.m_RulerUnits = 3;
    document.m_GridFlags = Fla::CFla::ShowGrid | Fla::CFla::SnapToGrid;
    document.m_ShowRulers = true;
    document.m_Background = Fla::CColor(1, 2, 3, 255);
    const Bytes contents = RecordBytes(Fla::CResource<Fla::CFla>(L"Contents", &document), V::Version1);
    // The stage's 5500 and 4000 appear as 7C150000 and A00F0000, low byte first.
    EXPECT_NE(Find(contents, Hex("03 00 03  00000000 7C150000 00000000 A00F0000  0000 6801 03 01 00 8D00")),
              std::string::npos);
    // The background 1, 2, 3 opens the colour block, before the fixed second colour.
    EXPECT_NE(Find(contents, Hex("010203FF C0C0C0FF 00800C")), std::string::npos);
    EXPECT_NE(Find(contents, Hex("01 00 02000000 02000000 0000 6801 00 00")), std::string::npos) << "snap, accuracy";
}

TEST(FlaDocument, DefaultPalettes)
{
    Fla::CFla document;
    const auto& solid = document.m_SolidColors.m_Definitions;
    // There are 315 solid swatches; a few spread through the list are checked by index, along with
    // their solid fill kind.
    ASSERT_EQ(solid.size(), 315u);
    struct Swatch {
        std::size_t k;
        Fla::CColor color;
    };
    for (const Swatch& s : {Swatch{0, {0, 0, 0, 255}}, Swatch{1, {1, 4, 16, 255}}, Swatch{128, {130, 8, 32, 255}},
                            Swatch{129, {126, 251, 240, 255}}, Swatch{314, {58, 235, 173, 255}}}) {
        EXPECT_TRUE(solid[s.k].m_Style.m_Color == s.color) << s.k;
        EXPECT_EQ(solid[s.k].m_Style.m_Kind, Fla::kSolidFill);
    }
    const auto& gradients = document.m_GradientColors.m_Definitions;
    // There are two gradients, linear then radial, each with two stops running from ratio 0 to
    // white.
    ASSERT_EQ(gradients.size(), 2u);
    EXPECT_EQ(gradients[0].m_Style.m_Kind, Fla::kLinearGradientFill);
    EXPECT_EQ(gradients[1].m_Style.m_Kind, Fla::kRadialGradientFill);
    for (const auto& definition : gradients) {
        ASSERT_EQ(definition.m_Style.m_Gradient.size(), 2u);
        EXPECT_EQ(definition.m_Style.m_Gradient[0].m_Ratio, 0);
        EXPECT_TRUE(definition.m_Style.m_Gradient[1].m_Color == Fla::CColor(255, 255, 255, 255));
    }
}

TEST(FlaDocument, SavingIsDeterministic)
{
    // The fixed clock makes every save stamp the same time, so byte equality holds across saves
    // and across documents.
    const CFixedClock clock("1000000000");
    for (V version : kVersions) {
        SCOPED_TRACE(version);
        Fla::CFla one;
        BuildDemo(one);
        Fla::CFla two;
        BuildDemo(two);
        const Bytes first = SaveToMemory(one, version);
        EXPECT_EQ(first, SaveToMemory(one, version)) << "the same document saved twice";
        EXPECT_EQ(first, SaveToMemory(two, version)) << "the same document built twice";
        // The clock's seconds become the first page's entry timestamp.
        EXPECT_EQ(one.GetFirstPage()->m_Entry.m_Entry.m_Timestamp, 1000000000u);
    }
}

// A document saved for the last time lets each timeline go once it is written: the file
// is the same, and the pages and symbols hold no layers afterwards. A symbol drawn only
// when it is written gives the same file too, and is kept drawn by a save that keeps.
TEST(FlaDocument, ReleasingTimelinesWritesTheSameFile)
{
    const CFixedClock clock("1000000000");
    const struct {
        bool drawnLater;
        Fla::CFla::Timelines timelines;
    } cases[] = {
        {false, Fla::CFla::Timelines::Release},
        {true, Fla::CFla::Timelines::Release},
        {true, Fla::CFla::Timelines::Keep},
    };
    for (V version : kVersions) {
        // The expected bytes come from a plain Save of an eagerly drawn document; that save keeps
        // its timelines, as the last check confirms.
        Fla::CFla kept;
        BuildDemo(kept);
        const Bytes expected = SaveToMemory(kept, version);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "version " << version << (c.drawnLater ? ", drawn later" : "")
                                            << (c.timelines == Fla::CFla::Timelines::Keep ? ", kept" : ""));
            Fla::CFla saved;
            BuildDemo(saved, c.drawnLater);
            CMemoryStream memory;
            ASSERT_TRUE(saved.Save(&memory, version, c.timelines)) << saved.GetSaveError();
            EXPECT_EQ(memory.m_Buffer, expected);
            const bool released = c.timelines == Fla::CFla::Timelines::Release;
            // Release empties the first page's layers; Keep leaves them in place.
            EXPECT_EQ(saved.GetFirstPage()->m_Timeline.GetLayers().IsEmpty(), released);
            for (const auto& symbol : saved.m_Symbols)
                EXPECT_EQ(symbol->m_Timeline.GetLayers().GetSize(), released ? 0u : 1u);
        }
        EXPECT_FALSE(kept.GetFirstPage()->m_Timeline.GetLayers().IsEmpty());
    }
}

TEST(FlaDocument, SharedLibraryTextComesFromTheLastExportingSymbol)
{
    Fla::CFla document;
    for (const char* text : {"first.swf", "", "last.swf"}) {
        Fla::CSymbol* symbol = document.m_Symbols.Fabricate();
        // Three exporting symbols carry the texts first, empty and last; one more symbol follows
        // that does not export.
        symbol->m_Entry.m_Entry.m_Flags |= Fla::CLibEntry::ExportBit2;
        symbol->m_Entry.m_Entry.m_Linkage2 = text;
    }
    document.m_Symbols.Fabricate()->m_Entry.m_Entry.m_Linkage2 = "not exported.swf";
    document.Renumerate();
    const Bytes contents = RecordBytes(Fla::CResource<Fla::CFla>(L"Contents", &document), V::Version1);
    // Contents holds a length byte of 8 and then last.swf, the text of the last exporting symbol,
    // not that of the later symbol that does not export.
    EXPECT_NE(Find(contents, Hex("000000 0000000000000000 08 6C6173742E737766 00 00")), std::string::npos);
}

TEST(FlaDocument, ClonedSymbolsAreIndependent)
{
    Fla::CFla document;
    Fla::CSymbol* original = document.m_Symbols.Fabricate();
    original->m_Timeline.GetFirstLayer()->GetFirstFrame()->m_Shape = Square(0, 0);
    original->m_Entry.m_Name = "Shape 1";
    // Clone must point the copy's entry at the copy's own resource, and that resource at the
    // copy's own timeline, not at the original's.
    Fla::CSymbol* copy = document.m_Symbols.Clone(original);
    EXPECT_EQ(copy->m_Entry.m_Resource, &copy->m_Resource);
    EXPECT_EQ(copy->m_Resource.m_Object, &copy->m_Timeline);
    document.Renumerate();
    const Bytes originalStream = RecordBytes(original->m_Resource, V::Version2);
    EXPECT_EQ(RecordBytes(copy->m_Resource, V::Version2), originalStream);
    // Salvage removes the symbol once and reports false when the symbol is no longer there.
    EXPECT_TRUE(document.m_Symbols.Salvage(original));
    EXPECT_FALSE(document.m_Symbols.Salvage(original));
    // The copy writes the same bytes after its original is gone, so it depends on nothing the
    // original held.
    EXPECT_EQ(RecordBytes(copy->m_Resource, V::Version2), originalStream);
    document.Renumerate();
    // With the original gone, renumbering makes the copy the first symbol.
    EXPECT_EQ(copy->m_Resource.GetWideName(), L"Symbol 1");
}

namespace {

// A memory stream that refuses any write crossing m_Limit bytes, returning 0 and writing none of
// it.
class CFailingFile : public CMemoryStream {
public:
    explicit CFailingFile(long limit) : m_Limit(limit) {}
    long Write(const void* buffer, long count) override
    {
        // The whole write is refused, not cut off at the limit.
        return GetPosition() + count > m_Limit ? 0 : CMemoryStream::Write(buffer, count);
    }

private:
    long m_Limit;
};

} // namespace

TEST(FlaDocument, FailuresAreReportedNotThrown)
{
    Fla::CFla document;
    BuildDemo(document);
    // A null target makes the save fail with an error message.
    EXPECT_FALSE(document.Save(nullptr, V::Version2));
    EXPECT_FALSE(document.GetSaveError().empty());

    // Limits of 100, 3000 and 12000 bytes stop the write at different points in the file.
    for (long limit : {100L, 3000L, 12000L}) {
        SCOPED_TRACE(limit);
        CFailingFile target(limit);
        EXPECT_FALSE(document.Save(&target, V::Version2));
        EXPECT_FALSE(document.GetSaveError().empty());
    }
    CMemoryStream memory;
    EXPECT_TRUE(document.Save(&memory, V::Version2)) << "a failed save leaves the document as it was";
    // A successful save clears the previous error.
    EXPECT_TRUE(document.GetSaveError().empty());

    // A count no field can hold refuses the stream, and with it the save.
    document.GetFirstPage()->m_Timeline.GetFirstLayer()->GetFirstFrame()->m_Shape.m_FillStyles.resize(65536);
    CMemoryStream refused;
    EXPECT_FALSE(document.Save(&refused, V::Version2));
    EXPECT_NE(document.GetSaveError().find("\"Page 0\""), std::string::npos) << document.GetSaveError();
}

TEST(FlaDocument, RefusesUnknownVersions)
{
    Fla::CFla document;
    CMemoryStream memory;
    // Versions 0 and 5 lie outside Version1 to Version4, and neither save writes a byte.
    EXPECT_FALSE(document.Save(&memory, static_cast<V>(0)));
    EXPECT_FALSE(document.Save(&memory, static_cast<V>(5)));
    EXPECT_TRUE(memory.m_Buffer.empty());
}

TEST(FlaDocument, ClampedCoordinatesAreReported)
{
    Fla::CFla document;
    CRecordingInterface messages;
    document.SetInterface(&messages);
    Fla::CShape& shape = document.GetFirstPage()->m_Timeline.GetFirstLayer()->GetFirstFrame()->m_Shape;
    // Two edges of 1 << 24 = 16777216 are clamped when written, and a single warning counts both
    // values.
    shape.m_Edges = {Straight(1 << 24, 0), Straight(-(1 << 24), 0)};
    CMemoryStream memory;
    // Clamping still lets the save succeed.
    EXPECT_TRUE(document.Save(&memory, V::Version4));
    ASSERT_EQ(messages.m_Warnings.size(), 1u);
    EXPECT_NE(messages.m_Warnings[0].find("2 values of \"Page 0\""), std::string::npos) << messages.m_Warnings[0];
}

TEST(FlaDocument, ContentsUpToTheFrameRateIsTheToolsOwn)
{
    // Single-scene documents the authoring tool saved with the default stage, colours and
    // frame rate: "Contents" from its head to the block after the frame rate.
    struct Case {
        V version;
        const char* file;
        std::uint8_t gridFlags;
        std::size_t ignored;   // the entry's second timestamp; a grid setting of 400 in one
    };
    const Case cases[] = {{V::Version1, "swf-tags/DefineEditText-MX.fla", Fla::CFla::ShowGrid, 5},
                          {V::Version2, "ruffle-avm1/bitand/test.fla", 0, 4},
                          {V::Version3, "ruffle-avm1/edittext_antialiastype/test.fla", 0, 4}};
    std::vector<std::filesystem::path> files;
    for (const Case& c : cases)
        files.push_back(testing_support::CorpusPath(c.file));
    const auto documents = ReadWithOlefile(files);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes theirs = documents.at(testing_support::CorpusPath(c.file).string()).at("Contents");
        Fla::CFla document;
        document.m_GridFlags = c.gridFlags;
        document.Renumerate();
        Fla::CPage& page = *document.GetFirstPage();
        page.m_Resource.m_Number = 1;   // the tool's first scene is "Page 1"
        page.m_Entry.m_Name = "Scene 1";
        if (c.version == V::Version3)
            page.m_Entry.m_Bounds = Fla::CRectangle(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN);
        // The library entry's timestamp and id as the tool stamped them.
        page.m_Entry.m_Entry.m_Timestamp = 0x11223344;
        page.m_Entry.m_Entry.m_Id = 0x55667788;
        const Bytes marked = RecordBytes(Fla::CResource<Fla::CFla>(L"Contents", &document), c.version);
        // The markers are searched low byte first, as they are written; their offset is also where
        // the tool's own values sit.
        const std::size_t at = Find(marked, Hex("44332211 88776655"));
        ASSERT_NE(at, std::string::npos);
        ASSERT_GT(theirs.size(), at + 8);
        // The tool's timestamp and id are copied from that offset, so these fields cannot differ;
        // the id takes only the two low bytes.
        page.m_Entry.m_Entry.m_Timestamp =
            theirs[at] | theirs[at + 1] << 8 | theirs[at + 2] << 16 | static_cast<std::uint32_t>(theirs[at + 3]) << 24;
        page.m_Entry.m_Entry.m_Id = theirs[at + 4] | theirs[at + 5] << 8;
        const Bytes ours = RecordBytes(Fla::CResource<Fla::CFla>(L"Contents", &document), c.version);
        // The frame-rate block is 4 + 4 + 3 + 8 = 19 bytes long, so end falls just past it.
        const std::size_t end = Find(ours, Hex("FFFFFFFF C0C0C0FF 00000C 00000003B4000000")) + 19;
        ASSERT_LT(end, ours.size());
        ASSERT_GT(theirs.size(), end);
        std::size_t differing = 0;
        // Bytes are compared by position, and up to ignored of them may differ.
        for (std::size_t i = 0; i < end; ++i)
            differing += ours[i] != theirs[i];
        EXPECT_LE(differing, c.ignored) << "\nours:   " << HexText(Bytes(ours.begin(), ours.begin() + static_cast<long>(end)))
                                        << "\ntheirs: " << HexText(Bytes(theirs.begin(), theirs.begin() + static_cast<long>(end)));
    }
}
