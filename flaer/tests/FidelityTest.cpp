#include "flaer/tests/FlaerTestSupport.h"

#include "LowCore/display/DisplayList.h"
#include "LowCore/movie/ValueItems.h"
#include "flaer/convert/Convert.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

// Documents as the authoring tool writes them: the converted document is
// read back by the independent reader (fla_records.py through fla_contents.py), the
// same reader that compares our documents with the tool's own in the pair comparison
// (CorpusConvertTest).
namespace {

using flaer_testing::CRecordingInterface;
using flaer_testing::MovieBuilder;
using flaer_testing::ShapeBuilder;
using testing_support::Bytes;
using testing_support::TempDir;

std::map<std::string, std::string> ConvertedFacts(const MovieBuilder& movie, const Tavro::Tuning& tuning = {})
{
    TempDir dir;
    CRecordingInterface messages;
    const auto read = movie.Read();
    EXPECT_TRUE(ConvertSwfToFla(read->swf.get(), dir.Path().c_str(), "movie.fla", tuning, &messages))
        << messages.All();
    return flaer_testing::ReadFacts(dir / "movie.fla");
}

MovieBuilder& Add(MovieBuilder& movie, const testing_support::TagRecord& tag)
{
    return movie.Tag(tag.code, tag.body);
}

// Sprite 3 shows square 5.
MovieBuilder& ClipOfASquare(MovieBuilder& movie)
{
    ShapeBuilder square(3, 5);
    square.Solid(255, 0, 0).Styles(-1, 1, -1).MoveTo(0, 0).Edge(100, 0).Edge(0, 100).Edge(-100, 0).Edge(0, -100);
    Add(movie, square.Record());
    return movie.Sprite(3, {testing_support::TagRecord{26, {0x02, 1, 0, 5, 0}}, testing_support::TagRecord{1, {}}});
}

// A PlaceObject2 of sprite 3 at `depth` with a colour transform; `add` gives red an
// addition, else every multiplier is 1 (256) and there is no addition.
testing_support::TagRecord TransformedClip(std::uint16_t depth, bool add)
{
    return flaer_testing::Placement([&](CPlaceObject2Tag& tag) {
        tag.m_Depth = depth;
        tag.SetID(3);
        tag.m_HasCharacter = 1;
        tag.SetHasColorTransform(true);
        CCXFormItem& cx = *tag.GetColorTransform();
        cx.m_HasAlpha = true;
        if (add)
            cx.m_RedAddTerm = 255;
        else
            cx.m_RedMultTerm = cx.m_GreenMultTerm = cx.m_BlueMultTerm = cx.m_AlphaMultTerm = 256;
    });
}

} // namespace

TEST(Fidelity, AnIdentityColourTransformIsNoColourEffect)
{
    MovieBuilder movie(6);
    ClipOfASquare(movie);
    // DefineButton2 7: one record of sprite 3 in every state, whose colour transform
    // (which every record of this tag carries) has no terms; no actions.
    movie.Tag(34, {7, 0, 0, 0, 0, 0x0F, 3, 0, 1, 0, 0x00, 0x00, 0});
    Add(movie, TransformedClip(1, false));
    Add(movie, TransformedClip(2, true));
    movie.Place(3, 7).Show();
    const auto facts = ConvertedFacts(movie);
    // The tool's own documents show an instance without a colour effect with the mode 0
    // and the identity transform: only the red addition remains an effect (its
    // transform reads alpha, red, green, blue, each multiplier then addition).
    EXPECT_EQ(facts.at("coloureffects"), "clip:3(256,0,256,255,256,0,256,0)");
    EXPECT_EQ(facts.at("elements.symbols"), "0:clip | 0:drawing") << "the button shows the clip in its states";
}

TEST(Fidelity, AScriptFolderIsMadeOnlyWhereItHoldsLayers)
{
    Tavro::Tuning tuning;
    tuning.script.createFolderForScript = true;   // the program's default
    MovieBuilder plain(6);
    ClipOfASquare(plain).Place(1, 3).Show();
    auto facts = ConvertedFacts(plain, tuning);
    EXPECT_EQ(facts.at("emptyfolders"), "0");
    EXPECT_EQ(facts.at("layerkinds.page.0"), "") << "no script, no folder";
    EXPECT_EQ(facts.at("layerkinds.symbols"), "");
    EXPECT_EQ(facts.at("layer.0"), "Layer 1\t1");
    EXPECT_EQ(facts.count("layer.1"), 0u);

    MovieBuilder scripted(6);
    ClipOfASquare(scripted).Place(1, 3).Stop().Show();
    facts = ConvertedFacts(scripted, tuning);
    EXPECT_EQ(facts.at("emptyfolders"), "0");
    EXPECT_EQ(facts.at("layerkinds.page.0"), "folder") << "the folder holds the script layer";
    EXPECT_EQ(facts.at("layers.page.0"), "3");
    EXPECT_EQ(facts.at("layerkinds.symbols"), "") << "the sprite has no script";
}

TEST(Fidelity, ExportedSymbolsAreExportedForActionScriptAsTheToolExportsThem)
{
    MovieBuilder movie(6);
    ClipOfASquare(movie).Export(3, "child").Place(1, 3).Show();
    // Linkage kind 1 (export) and the packed flags 5: export for ActionScript (bit 0) in
    // the first frame (bit 2), without export for runtime sharing (bit 1), as every
    // exported symbol of the tool's documents.
    EXPECT_EQ(ConvertedFacts(movie).at("linkage"), "child:1/5");
}

// The authoring tool keeps a script's breakpoints as a count in the last long of the
// script's fixed block and one long each after it: the reader steps over them, so a
// document with breakpoints reads whole. Our documents have none; the test gives the
// frame script of one two breakpoints, in every version.
TEST(Fidelity, TheReaderStepsOverTheBreakpointsOfAScript)
{
    MovieBuilder movie(6);
    movie.Stop().Show();
    for (const int fileType : {1, 2, 3, 4}) {
        SCOPED_TRACE(fileType);
        TempDir dir;
        CRecordingInterface messages;
        Tavro::Tuning tuning;
        tuning.fla.fileType = fileType;
        const auto read = movie.Read();
        ASSERT_TRUE(ConvertSwfToFla(read->swf.get(), dir.Path().c_str(), "movie.fla", tuning, &messages))
            << messages.All();
        const auto r = testing_support::RunCommand(
            {testing_support::SystemPython(), "-c",
             "import sys, struct, olefile; sys.path.insert(0, sys.argv[1]); import fla_records\n"
             "ole = olefile.OleFileIO(sys.argv[2])\n"
             "version = fla_records.CONTENTS_VERSIONS[ole.openstream('Contents').read()[0]]\n"
             "data = ole.openstream('Page 0').read()\n"
             "block = bytes.fromhex('00000001000000ae72000000000000')\n"
             "at = data.index(block) + 15\n"
             "data = data[:at - 4] + struct.pack('<3I', 2, 7, 12) + data[at:]\n"
             "page = fla_records.Page(data, version).read()\n"
             "print([f['script'] for l in fla_records.layers_of(page) for _, f in fla_records.frames_of(l) "
             "if f['script']])\n",
             (testing_support::SourceDir() / "testing").string(), (dir / "movie.fla").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("stop();"), std::string::npos) << r.out;
    }
}
