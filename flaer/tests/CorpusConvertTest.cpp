#include "FlaerTestSupport.h"

#include "CompoundFileJudge.h"
#include "TestSupport.h"
#include "convert/Convert.h"
#include "log/LogStrings.h"
#include "document/Fla.h"
#include "AS2Definition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>

using flaer_testing::CRecordingInterface;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Every text the engine sends as a message or an error.
const std::set<std::string>& EngineTexts()
{
    static const std::set<std::string> texts = {
        LogStrings::strAskForVersionUpdate, LogStrings::strLineStyleHasDiffCaps, LogStrings::strCantSaveFlp,
        LogStrings::strCantCreateDir, LogStrings::strCantSaveFile, LogStrings::strCantLibrarize,
        LogStrings::strFontNotFound, LogStrings::strFillStyleNotSupported, LogStrings::strEndButton,
        LogStrings::strStartButton, LogStrings::strEndSprite, LogStrings::strStartSprite,
        LogStrings::strFlaTimeLineError, LogStrings::strProcessTimeLineError, LogStrings::strSaveFla,
        LogStrings::strEndProcessing, LogStrings::strStartProcessing, LogStrings::strCantLoadSwf};
    return texts;
}

// The corpus name of a movie: its path below the corpus folder.
std::string CorpusName(const fs::path& movie)
{
    return fs::relative(movie, testing_support::CorpusDir()).string();
}

TEST(CorpusConvertTest, EveryMovieConvertsIntoADocumentTheReadersOpen)
{
    TempDir out;
    std::vector<fs::path> documents;
    std::map<std::string, std::string> sources;
    std::size_t unreadable = 0;
    std::size_t counted = 0;   // movies whose progress the engine counted frame by frame
    for (const fs::path& movie : testing_support::CorpusMovies()) {
        SCOPED_TRACE(CorpusName(movie));
        testing_support::ReadMovie read(testing_support::ReadBytes(movie));
        if (!read.ok) {
            ++unreadable;   // the LZMA-compressed movies, which the object model refuses
            continue;
        }
        const std::string name = std::to_string(documents.size()) + ".fla";
        CRecordingInterface messages;
        ASSERT_TRUE(ConvertSwfToFla(read.swf.get(), out.Path().c_str(), name.c_str(), Tavro::Tuning(), &messages))
            << messages.All();
        for (const auto& line : messages.m_Lines) {
            if (line.kind != "warning") {
                EXPECT_TRUE(line.kind == "message" && EngineTexts().count(line.format)) << line.kind << ": " << line.text;
            }
        }
        // Progress stays within 0-100; the engine's own count, when the movie gave it
        // frames to build, ends at 100 before the save, and the end of the save says 100.
        const auto saving = std::find_if(messages.m_Lines.begin(), messages.m_Lines.end(),
                                         [](const auto& line) { return line.format == LogStrings::strSaveFla; });
        ASSERT_NE(saving, messages.m_Lines.end()) << messages.All();
        for (const int percent : messages.m_Percents)
            EXPECT_LE(percent, 100);
        if (saving->percents > 0) {
            EXPECT_EQ(messages.m_Percents[saving->percents - 1], 100);
            ++counted;
        }
        ASSERT_FALSE(messages.m_Percents.empty());
        EXPECT_EQ(messages.m_Percents.back(), 100);
        documents.push_back(out / name);
        sources[documents.back().string()] = CorpusName(movie);
    }
    EXPECT_LE(unreadable, 3u);
    EXPECT_GT(documents.size(), 500u);
    EXPECT_GT(counted, documents.size() * 9 / 10);
    for (const auto& [document, verdict] : testing_support::JudgeCompoundFiles(documents))
        EXPECT_EQ(verdict, "") << sources[document];
    // Every timeline reads record by record, by layouts written apart from our writer.
    for (const std::string& unread : flaer_testing::UnreadTimelines(documents))
        ADD_FAILURE() << unread << " (" << sources[unread.substr(0, unread.find('\t'))] << ")";
}

// Damaged movies (bytes of real ones changed at random, uncompressed so that the
// damage reaches the tags) convert without harm whenever they read; under the
// sanitizers this is where the conversion meets hostile input.
TEST(CorpusConvertTest, DamagedMoviesConvertWithoutHarm)
{
    std::mt19937 random(17);
    std::size_t converted = 0;
    const auto movies = testing_support::CorpusMovies();
    for (std::size_t m = 0; m < movies.size(); m += 9) {
        testing_support::ReadMovie original(testing_support::ReadBytes(movies[m]));
        if (!original.ok)
            continue;
        original.swf->m_Header->m_Compressed = false;
        const auto bytes = testing_support::WriteMovie(*original.swf);
        for (int round = 0; round < 8; ++round) {
            auto damaged = bytes;
            for (int k = 0; k < 4 && damaged.size() > 8; ++k)
                damaged[8 + random() % (damaged.size() - 8)] = static_cast<std::uint8_t>(random());
            testing_support::ReadMovie read(damaged);
            if (!read.ok)
                continue;
            SCOPED_TRACE(CorpusName(movies[m]) + ", round " + std::to_string(round));
            std::unique_ptr<Fla::CFla> fla;
            std::unique_ptr<AS2::OopInfo> classes;
            Fla::CStream::Version version{};
            ASSERT_TRUE(Tavro::Convert(read.swf.get(), Tavro::Tuning(), &CNullInterface::Instance(), "d_as", fla, classes,
                                       version));
            CMemoryStream out;
            EXPECT_TRUE(fla->Save(&out, version)) << fla->GetSaveError();
            ++converted;
        }
    }
    EXPECT_GT(converted, 100u);
}

// The documents the authoring tool published the corpus movies from judge ours: each
// pair must agree on every fact fla_contents.py reads from both (stage, frame rate,
// background, frame count, pages, symbols, layers per timeline and their kinds (mask,
// masked, folder), tweens with their kinds and spans, the drawings' edge and style
// counts, on which sides of their edges the drawings hold fills, the scripts frame by
// frame and the scripts of instances, the filters and blend modes of instances, the
// media items' kinds, names, sizes and formats, the bitmaps of fills and the frames that
// start sounds, the text fields with their characters, fonts, sizes and colours), unless
// the difference is listed below with the reason the conversion cannot or does not yet
// give the tool's own result.
struct Explained {
    const char* pair;   // the tool's document below the corpus folder
    const char* fact;
    const char* reason;
};

const char* const kScriptLayers =
    "scripts get layers of their own (one per script of a frame), where the author kept them on the layer of the "
    "drawings";
const char* const kDepthLayers = "every depth of the movie's display list is a layer of its own";
const char* const kScriptKeyframes =
    "the author's script keyframes on the layer of the drawing repeat the drawing in each keyframe; the conversion "
    "draws it once per change the movie makes";
const char* const kButtonDepth =
    "the movie shows the button's states from records at one depth, which is one layer; the author drew them on two";
const char* const kFlattened =
    "the author placed a graphic symbol in the button, which publishing flattens: the movie keeps only its shape, "
    "drawn into each state";
const char* const kShapeSymbol =
    "the movie places the shape scaled on the main timeline, so it becomes the graphic symbol of its id, whose "
    "instances both placements show; the author drew the shape in each place";
const char* const kBitmapShape =
    "the movie draws the image as a rectangle with a bitmap fill, which becomes a shape; the author placed the bitmap "
    "itself";
const char* const kMediaNames =
    "the tool names an imported item by the file it came from; a movie keeps no file names, so the conversion names "
    "each item by its kind and character id";
const char* const kPublishedJpeg =
    "the author imported a PNG picture, which publishing stored as a JPEG; the conversion keeps the movie's JPEG";
const char* const kJpegSize =
    "publishing encoded the author's 5 x 5 picture as a JPEG of 6 x 5 pixels, which is what the movie holds";
const char* const kOnceLoops =
    "a sound that plays once is written with the loop count 1 (the document writer's rule for sound settings without "
    "loops); the tool writes 0 there";
const char* const kMorphLayers =
    "with morphAlgorithm 2 the frames that follow a shape tween move to a layer of their own, so the movie's last "
    "frame (a shape of its own) sits on a second layer, where the author closed the tween with a keyframe on one";
const char* const kMorphDrawings =
    "the movie draws the tween's outline twice, once with its line and once with its fill, and each change of style "
    "starts a new pair of drawings; the author drew one outline whose edges carry both. The last frame's shape carries "
    "every style of the tween";
const char* const kUnusedSymbols =
    "the author's library holds two graphic symbols that no frame uses, which publishing leaves out of the movie";
const char* const kNotDecompiled =
    "the decompiler does not rebuild this script yet (loops and the statements of its next issue): the frame holds its "
    "error comment";
const char* const kCompiled =
    "the movie holds what the compiler made of the source: numbers as values (0.0 is 0), SWF 4 booleans as 1 and 0 and "
    "constant tests folded, function definitions moved first, x++ as ++x, loadVariablesNum as loadVariables with a "
    "level, unary minus as 0 - x, a comparison turned round, and the locals of fast functions as registers (__reg2)";
const char* const kBranches =
    "the decompiler keeps the branches of an if in the order the movie jumps to them, so the test is inverted";
const char* const kEscapes = "the decompiler escapes the quotes inside string literals";
const char* const kGlyphSymbols =
    "the document has no record of an embedded font: every glyph of a font that a text uses becomes a graphic symbol "
    "in the library (a placeholder symbol for a font without outlines), where the tool keeps the font out of the "
    "library";
const char* const kOtherSource =
    "the tool's document is not the source of this movie: its script differs and its library holds no shape";

const Explained kExplained[] = {
    {"swf-tags/DefineBits-JpegTables-MX.fla", "fillsides", kBitmapShape},
    {"swf-tags/DefineBits-JpegTables-MX.fla", "shapes", kBitmapShape},
    {"swf-tags/DefineBits-JpegTables-MX.fla", "bitmapfills", kBitmapShape},
    {"swf-tags/DefineBits-JpegTables-MX.fla", "media.formats", kPublishedJpeg},
    {"swf-tags/DefineBits-JpegTables-MX.fla", "media.names", kMediaNames},
    {"swf-tags/DefineBits-JpegTables-MX.fla", "media.sizes", kJpegSize},
    {"swf-tags/DefineBitsJpeg2-MX.fla", "fillsides", kBitmapShape},
    {"swf-tags/DefineBitsJpeg2-MX.fla", "shapes", kBitmapShape},
    {"swf-tags/DefineBitsJpeg2-MX.fla", "bitmapfills", kBitmapShape},
    {"swf-tags/DefineBitsJpeg2-MX.fla", "media.formats", kPublishedJpeg},
    {"swf-tags/DefineBitsJpeg2-MX.fla", "media.names", kMediaNames},
    {"swf-tags/DefineButton-MX.fla", "layers.symbols", kButtonDepth},
    {"swf-tags/DefineButtonCxformSound-MX.fla", "symbols", kFlattened},
    {"swf-tags/DefineButtonCxformSound-MX.fla", "layers.symbols", kFlattened},
    {"swf-tags/DefineButtonCxformSound-MX.fla", "media.names", kMediaNames},
    {"swf-tags/DefineButtonCxformSound-MX.fla", "sounds.symbols", kOnceLoops},
    {"swf-tags/DefineMorphShape-MX.fla", "layers.page.0", kMorphLayers},
    {"swf-tags/DefineMorphShape-MX.fla", "layers.symbols", kUnusedSymbols},
    {"swf-tags/DefineMorphShape-MX.fla", "shapes", kMorphDrawings},
    {"swf-tags/DefineMorphShape-MX.fla", "symbols", kUnusedSymbols},
    {"swf-tags/DefineButtonCxformSound-MX.fla", "layers.page.0", kDepthLayers},
    {"swf-tags/DefineEditText-MX.fla", "symbols", kGlyphSymbols},
    {"swf-tags/DefineEditText-MX.fla", "layers.symbols", kGlyphSymbols},
    {"swf-tags/DefineFont-MX.fla", "symbols", kGlyphSymbols},
    {"swf-tags/DefineFont-MX.fla", "layers.symbols", kGlyphSymbols},
    {"swf-tags/DefineFont-MX.fla", "fillsides", kGlyphSymbols},
    {"swf-tags/DefineFont-MX.fla", "shapes", kGlyphSymbols},
    {"swf-tags/DefineText2-MX.fla", "symbols", kGlyphSymbols},
    {"swf-tags/DefineText2-MX.fla", "layers.symbols", kGlyphSymbols},
    {"swf-tags/DefineText2-MX.fla", "fillsides", kGlyphSymbols},
    {"swf-tags/DefineText2-MX.fla", "shapes", kGlyphSymbols},
    {"ruffle-avm1/bitand/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/bitxor/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/custom_clip_methods/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/custom_clip_methods/test.fla", "layers.symbols", kScriptLayers},
    {"ruffle-avm1/custom_clip_methods/test.fla", "shapes", kScriptKeyframes},
    {"ruffle-avm1/edittext_antialiastype/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/edittext_antialiastype/test.fla", "script.page.0.0", kEscapes},
    {"ruffle-avm1/edittext_antialiastype/test.fla", "symbols", kGlyphSymbols},
    {"ruffle-avm1/edittext_antialiastype/test.fla", "layers.symbols", kGlyphSymbols},
    {"ruffle-avm1/edittext_antialiastype/test.fla", "fillsides", kGlyphSymbols},
    {"ruffle-avm1/edittext_antialiastype/test.fla", "shapes", kGlyphSymbols},
    {"ruffle-avm1/edittext_default_format/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/edittext_default_format/test.fla", "script.page.0.0", kNotDecompiled},
    {"ruffle-avm1/edittext_default_format/test.fla", "symbols", kGlyphSymbols},
    {"ruffle-avm1/edittext_default_format/test.fla", "layers.symbols", kGlyphSymbols},
    {"ruffle-avm1/edittext_default_format/test.fla", "fillsides", kGlyphSymbols},
    {"ruffle-avm1/edittext_default_format/test.fla", "shapes", kGlyphSymbols},
    {"ruffle-avm1/edittext_html_entity/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/edittext_html_entity/test.fla", "script.page.0.0", kNotDecompiled},
    {"ruffle-avm1/edittext_html_entity/test.fla", "symbols", kGlyphSymbols},
    {"ruffle-avm1/edittext_html_entity/test.fla", "layers.symbols", kGlyphSymbols},
    {"ruffle-avm1/edittext_html_entity/test.fla", "fillsides", kGlyphSymbols},
    {"ruffle-avm1/edittext_html_entity/test.fla", "shapes", kGlyphSymbols},
    {"ruffle-avm1/edittext_leading/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/edittext_leading/test.fla", "script.page.0.0", kNotDecompiled},
    {"ruffle-avm1/edittext_leading/test.fla", "symbols", kGlyphSymbols},
    {"ruffle-avm1/edittext_leading/test.fla", "layers.symbols", kGlyphSymbols},
    {"ruffle-avm1/edittext_leading/test.fla", "fillsides", kGlyphSymbols},
    {"ruffle-avm1/edittext_leading/test.fla", "shapes", kGlyphSymbols},
    {"ruffle-avm1/edittext_margins/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/edittext_margins/test.fla", "script.page.0.0", kNotDecompiled},
    {"ruffle-avm1/edittext_margins/test.fla", "symbols", kGlyphSymbols},
    {"ruffle-avm1/edittext_margins/test.fla", "layers.symbols", kGlyphSymbols},
    {"ruffle-avm1/edittext_margins/test.fla", "fillsides", kGlyphSymbols},
    {"ruffle-avm1/edittext_margins/test.fla", "shapes", kGlyphSymbols},
    {"ruffle-avm1/edittext_underline/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/edittext_underline/test.fla", "script.page.0.0", kNotDecompiled},
    {"ruffle-avm1/edittext_underline/test.fla", "symbols", kGlyphSymbols},
    {"ruffle-avm1/edittext_underline/test.fla", "layers.symbols", kGlyphSymbols},
    {"ruffle-avm1/edittext_underline/test.fla", "fillsides", kGlyphSymbols},
    {"ruffle-avm1/edittext_underline/test.fla", "shapes", kGlyphSymbols},
    {"ruffle-avm1/equals_swf4/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/form_loader_encoding_1/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/form_loader_encoding_3/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/greater_swf6/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/greaterthan_swf5/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/lessthan_swf4/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/loadvariables/test.fla", "script.page.0.2", kBranches},
    {"ruffle-avm1/loadvariables_method/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/loadvariables_method/test.fla", "fillsides", kOtherSource},
    {"ruffle-avm1/loadvariables_method/test.fla", "script.page.0.0", kOtherSource},
    {"ruffle-avm1/loadvariables_method/test.fla", "script.page.0.2", kOtherSource},
    {"ruffle-avm1/loadvariables_method/test.fla", "shapes", kOtherSource},
    {"ruffle-avm1/loadvariables_method/test.fla", "symbols", kOtherSource},
    {"ruffle-avm1/loadvariables_method/test.fla", "layers.symbols", kOtherSource},
    {"ruffle-avm1/logical_ops_swf4/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/mcl_target_gif87a/test.fla", "script.page.0.0", kNotDecompiled},
    {"ruffle-avm1/mcl_target_jpg/test.fla", "script.page.0.0", kNotDecompiled},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "layers.page.0", kDepthLayers},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "layers.symbols", kShapeSymbol},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "shapes", kShapeSymbol},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "symbols", kShapeSymbol},
    {"ruffle-avm1/movieclip_invalid_get_bounds_2/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/movieclip_invalid_get_bounds_4/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/movieclip_invalid_get_bounds_6/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/movieclip_invalid_get_bounds_8/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/stage_property_representation/test.fla", "script.page.0.0", kNotDecompiled},
    {"ruffle-avm1/strictequals_swf6/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/textfield_cache_as_bitmap/test.fla", "layers.page.0", kDepthLayers},
    {"ruffle-avm1/textfield_cache_as_bitmap/test.fla", "symbols", kGlyphSymbols},
    {"ruffle-avm1/textfield_cache_as_bitmap/test.fla", "layers.symbols", kGlyphSymbols},
    {"ruffle-avm1/typeof_globals/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/variable_args/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/variable_args/test.fla", "layers.symbols", kScriptLayers},
    {"ruffle-avm1/variable_args/test.fla", "script.page.0.0", kNotDecompiled},
    {"ruffle-avm1/variable_args/test.fla", "shapes", kScriptKeyframes},
    {"ruffle-avm1/xml_inspect_doctype/test.fla", "script.page.0.0", kNotDecompiled},
    {"ruffle-avm1/xml_inspect_xmldecl/test.fla", "script.page.0.0", kNotDecompiled},
};

const char* ExplainedReason(const std::string& pair, const std::string& fact)
{
    for (const Explained& e : kExplained)
        if (pair == e.pair && fact == e.fact)
            return e.reason;
    return nullptr;
}

// Facts of a document that the pair comparison weighs: all but the layer listing of
// the main timeline, which names layers as each side's own rules do.
std::map<std::string, std::string> ComparedFacts(const std::map<std::string, std::string>& facts)
{
    std::map<std::string, std::string> compared;
    for (const auto& [key, value] : facts)
        if (key.rfind("layer.", 0) != 0)
            compared.emplace(key, value);
    return compared;
}

std::string Shown(const std::map<std::string, std::string>& facts, const std::string& key)
{
    const auto found = facts.find(key);
    if (found == facts.end())
        return "-";
    return found->second.size() > 120 ? found->second.substr(0, 117) + "..." : found->second;
}

// The tool's documents hold static texts as text fields: the comparison asks for text
// fields wherever the fonts carry their character codes.
Tavro::Tuning PairTuning()
{
    Tavro::Tuning tuning;
    tuning.text.staticTextMode = 2;
    return tuning;
}

TEST(CorpusConvertTest, ConvertedMoviesAgreeWithTheToolsOwnDocuments)
{
    std::vector<std::pair<fs::path, fs::path>> pairs;
    for (const fs::path& fla : testing_support::CorpusFiles("swf-tags", "-MX.fla"))
        pairs.emplace_back(fs::path(fla).replace_extension(".swf"), fla);
    for (const fs::path& fla : testing_support::CorpusFiles("ruffle-avm1", "test.fla"))
        pairs.emplace_back(fla.parent_path() / "test.swf", fla);
    ASSERT_GE(pairs.size(), 48u);

    TempDir out;
    std::size_t matched = 0;
    std::size_t compared = 0;
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& [swf, fla] : pairs) {
        const std::string pair = CorpusName(fla);
        SCOPED_TRACE(pair);
        testing_support::ReadMovie read(testing_support::ReadBytes(swf));
        ASSERT_TRUE(read.ok) << read.Reports();
        CRecordingInterface messages;
        ASSERT_TRUE(ConvertSwfToFla(read.swf.get(), out.Path().c_str(), "pair.fla", PairTuning(), &messages))
            << messages.All();
        const auto ours = ComparedFacts(flaer_testing::ReadFacts(out / "pair.fla"));
        const auto theirs = ComparedFacts(flaer_testing::ReadFacts(fla));
        std::set<std::string> keys;
        for (const auto& facts : {ours, theirs})
            for (const auto& [key, value] : facts)
                keys.insert(key);
        std::size_t score = 0;
        std::string differences;
        for (const std::string& key : keys) {
            EXPECT_NE(key.rfind("unread.", 0) == 0 && ours.count(key), true)
                << "the judge cannot read our timeline " << key.substr(7) << ": " << ours.at(key);
            const auto mine = ours.find(key);
            const auto tool = theirs.find(key);
            if (mine != ours.end() && tool != theirs.end() && mine->second == tool->second) {
                ++score;
                continue;
            }
            const char* reason = ExplainedReason(pair, key);
            EXPECT_TRUE(reason) << key << " differs: ours " << Shown(ours, key) << ", the tool's " << Shown(theirs, key);
            seen.emplace(pair, key);
            differences += "\n    " + key + " (ours " + Shown(ours, key) + ", the tool's " + Shown(theirs, key) +
                           "): " + (reason ? reason : "NOT EXPLAINED");
        }
        matched += score;
        compared += keys.size();
        std::printf("pair %-55s %zu/%zu%s\n", pair.c_str(), score, keys.size(), differences.c_str());
    }
    for (const Explained& e : kExplained)
        if (!seen.count({e.pair, e.fact}))
            std::printf("listed difference no longer seen (take it off the list): %s %s\n", e.pair, e.fact);
    std::printf("pairs: %zu, facts matched %zu of %zu\n", pairs.size(), matched, compared);
}

} // namespace
