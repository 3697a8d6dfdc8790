/*
 * Checks the conversion of SWF movies into FLA documents over a corpus of real movies. Each test
 * reads a movie's bytes, builds the object model with testing_support::ReadMovie, and converts it
 * with ConvertSwfToFla or Tavro::Convert. The tests then judge the result: the log and progress of
 * the conversion, the compound-file check, the timeline and layer-name checks, byte equality
 * between two ways of reading shapes, survival of randomly damaged input, and a fact-by-fact
 * comparison with the authoring tool's own documents. The comparison test uses the kExplained
 * table and the helpers after it, which decide whether a difference is allowed and report it.
 */
#include "flaer/tests/FlaerTestSupport.h"

#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/shapes/Shapes.h"
#include "as2/classes/AS2Definition.h"
#include "fla/document/Fla.h"
#include "flaer/convert/Convert.h"
#include "flaer/log/LogStrings.h"
#include "testing/helpers/CompoundFileJudge.h"
#include "testing/helpers/ScopedEnv.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <vector>

using flaer_testing::CRecordingInterface;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Every text the engine sends as a message or an error.
const std::set<std::string>& EngineTexts()
{
    // Built once, on the first call, as a function-local static. The first test looks a line's
    // format up here, so a new engine text must be added to this set before any log line that uses
    // it can pass.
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
    // The path relative to testing_support::CorpusDir(), for example "swf-tags/DefineFont-MX.swf".
    // It is used for traces and failure messages, and the pair test's kExplained lookups key on
    // it.
    return fs::relative(movie, testing_support::CorpusDir()).string();
}

// Converts every readable corpus movie into its own document in one shared folder. It checks each
// conversion's log and progress as it goes, then judges all documents together with the
// compound-file judge and the timeline and layer-name readers.
TEST(CorpusConvertTest, EveryMovieConvertsIntoADocumentTheReadersOpen)
{
    TempDir out;
    std::vector<fs::path> documents;
    // Maps a document's full path to the corpus name of its movie, so that the batch checks at the
    // end can name the movie behind a failing document.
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
        // Numbered by how many documents came before: "0.fla", "1.fla" and so on. Names stay
        // unique even when two corpus movies share a file name in different folders.
        const std::string name = std::to_string(documents.size()) + ".fla";
        // A fresh recorder for each movie, so the checks below see only this conversion's lines
        // and percents.
        CRecordingInterface messages;
        // A failed conversion ends the whole test, and the recorded log is printed as the failure
        // message.
        ASSERT_TRUE(ConvertSwfToFla(read.swf.get(), out.Path().c_str(), name.c_str(), Tavro::Tuning(), &messages))
            << messages.All();
        for (const auto& line : messages.m_Lines) {
            // Warnings may carry any text. Every other line must be of kind "message" and use one
            // of the engine's known formats, so an error line of any kind fails here.
            if (line.kind != "warning") {
                // The check on ".." passes when the text has no ".." at all, since both finds
                // return npos. It also passes when the first ".." starts an ellipsis. For "cannot
                // save.." the finds give 11 and npos, so it fails.
                EXPECT_TRUE(line.kind == "message" && EngineTexts().count(line.format)) << line.kind << ": " << line.text;
            }
            // A reason joined into a sentence brings no full stop of its own.
            EXPECT_EQ(line.text.find(".."), line.text.find("...")) << line.kind << ": " << line.text;
        }
        // Progress stays within 0-100; the engine's own count, when the movie gave it
        // frames to build, ends at 100 before the save, and the end of the save says 100.
        const auto saving = std::find_if(messages.m_Lines.begin(), messages.m_Lines.end(),
                                         [](const auto& line) { return line.format == LogStrings::strSaveFla; });
        ASSERT_NE(saving, messages.m_Lines.end()) << messages.All();
        for (const int percent : messages.m_Percents)
            EXPECT_LE(percent, 100);
        // saving->percents is used as the count of progress values recorded before the save line.
        // When it is 0 the engine reported no frame-by-frame progress, and the index percents - 1
        // would be invalid, so the check is skipped.
        if (saving->percents > 0) {
            // The last progress value reported before the save message.
            EXPECT_EQ(messages.m_Percents[saving->percents - 1], 100);
            ++counted;
        }
        // back() on an empty vector is undefined, so emptiness is ruled out first.
        ASSERT_FALSE(messages.m_Percents.empty());
        EXPECT_EQ(messages.m_Percents.back(), 100);
        documents.push_back(out / name);
        // Keyed by the same string as documents.back(), which is the form the batch checks below
        // return as the first tab-separated field of each report.
        sources[documents.back().string()] = CorpusName(movie);
    }
    EXPECT_LE(unreadable, 3u);
    // Guards against a shrunken or misplaced corpus that would let every check above pass on too
    // few movies.
    EXPECT_GT(documents.size(), 500u);
    // At least 90% of the documents must have shown per-frame progress. The integer arithmetic
    // rounds down: for 505 documents the bound is 5045 / 10 = 504 / 1 … that is 505 * 9 / 10 =
    // 454, so counted must be 455 or more.
    EXPECT_GT(counted, documents.size() * 9 / 10);
    // An empty verdict means the judge accepts the file. Any other text is its complaint, reported
    // with the movie's corpus name.
    for (const auto& [document, verdict] : testing_support::JudgeCompoundFiles(documents))
        EXPECT_EQ(verdict, "") << sources[document];
    // Every timeline reads record by record, by layouts written apart from our writer.
    for (const std::string& unread : flaer_testing::UnreadTimelines(documents))
        ADD_FAILURE() << unread << " (" << sources[unread.substr(0, unread.find('\t'))] << ")";
    // Every layer of every timeline has a name, the patterns of names filled in.
    for (const std::string& layer : flaer_testing::BadlyNamedLayers(documents))
        ADD_FAILURE() << "a layer without a proper name: " << layer << " ("
                      << sources[layer.substr(0, layer.find('\t'))] << ")";
}

// The programs read a movie's shapes for the conversion when it draws them, and the
// conversion lets each one's records go once it has drawn them: every corpus movie
// read so converts into the document and the log of the movie read whole, and holds
// the records of no shape once converted.
TEST(CorpusConvertTest, ShapesReadAsTheyAreDrawnConvertAsShapesReadWithTheMovie)
{
    const ScopedEnv clock("SOURCE_DATE_EPOCH", "1000000000");
    const TempDir out;
    std::size_t shapes = 0;
    // Each movie is loaded twice from the same bytes: once whole through ReadMovie, and once
    // through LoadMovie with shape records deferred.
    for (const fs::path& movie : testing_support::CorpusMovies()) {
        SCOPED_TRACE(CorpusName(movie));
        const testing_support::Bytes bytes = testing_support::ReadBytes(movie);
        testing_support::ReadMovie whole(bytes);
        // A movie the whole reader rejects has nothing to compare against, so it is skipped.
        if (!whole.ok)
            continue;
        CCollectingSink sink;
        CSWF later(nullptr, kAnyStyle, true);
        // Must be set before LoadMovie so that the load defers the shape records instead of
        // reading them up front.
        later.m_ReadBulkLater = true;
        // Messages of the deferred load go to a separate sink; only the result is checked.
        ASSERT_EQ(LoadMovie(later, bytes.data(), bytes.size(), &sink), LoadResult::Loaded);
        CRecordingInterface wholeLog;
        CRecordingInterface laterLog;
        // Folders of their own: the document names its class folder after itself.
        fs::create_directories(out / "whole");
        fs::create_directories(out / "later");
        ASSERT_TRUE(ConvertSwfToFla(whole.swf.get(), (out / "whole").c_str(), "t.fla", Tavro::Tuning(), &wholeLog))
            << wholeLog.All();
        ASSERT_TRUE(ConvertSwfToFla(&later, (out / "later").c_str(), "t.fla", Tavro::Tuning(), &laterLog))
            << laterLog.All();
        // The main claim of the test: deferred reading must change nothing in the saved document.
        EXPECT_TRUE(testing_support::ReadBytes(out / "whole" / "t.fla") ==
                    testing_support::ReadBytes(out / "later" / "t.fla"));
        // The logs must match line for line as well, so deferred reading may not add, drop or
        // reorder messages.
        EXPECT_EQ(laterLog.All(), wholeLog.All());
        // Walks the deferred movie's tags after conversion. Tags that are not CShapeTag fail the
        // dynamic_cast and are skipped.
        for (int i = 0; i < later.m_Tags->GetSize(); ++i)
            if (const auto* shape = dynamic_cast<const CShapeTag*>(later.m_Tags->GetTag(i))) {
                ++shapes;
                // After conversion no shape may still hold its read body. The shape id in the
                // message points at the one that kept its records.
                EXPECT_FALSE(shape->HoldsReadBody()) << "shape #" << shape->m_ShapeId;
            }
        fs::remove_all(out / "whole");
        fs::remove_all(out / "later");
    }
    EXPECT_GT(shapes, 100u);
}

// Damaged movies (bytes of real ones changed at random, uncompressed so that the
// damage reaches the tags) convert without harm whenever they read; under the
// sanitizers this is where the conversion meets hostile input.
TEST(CorpusConvertTest, DamagedMoviesConvertWithoutHarm)
{
    // A fixed seed makes the damage the same on every run. The one generator is shared by all
    // movies, so adding or removing corpus movies changes the damage dealt to every movie after
    // them.
    std::mt19937 random(17);
    std::size_t converted = 0;
    const auto movies = testing_support::CorpusMovies();
    // Only every ninth corpus movie (indices 0, 9, 18, …) is damaged, which bounds the run time;
    // each one gets 8 rounds.
    for (std::size_t m = 0; m < movies.size(); m += 9) {
        testing_support::ReadMovie original(testing_support::ReadBytes(movies[m]));
        if (!original.ok)
            continue;
        original.swf->m_Header->m_Compressed = false;
        // The movie is rewritten from its object model with the compression flag just cleared, so
        // the damaged bytes are plain tag data.
        const auto bytes = testing_support::WriteMovie(*original.swf);
        for (int round = 0; round < 8; ++round) {
            // Each round damages a fresh copy of the intact bytes, so damage never builds up
            // across rounds.
            auto damaged = bytes;
            // Four bytes per round are overwritten at indices from 8 to size − 1. The first 8
            // bytes, the SWF header's signature, version and file length, stay intact. A movie of
            // 8 bytes or fewer is left undamaged.
            for (int k = 0; k < 4 && damaged.size() > 8; ++k)
                damaged[8 + random() % (damaged.size() - 8)] = static_cast<std::uint8_t>(random());
            testing_support::ReadMovie read(damaged);
            // Damage that the reader rejects is not a conversion case. Only movies that still read
            // reach Tavro::Convert.
            if (!read.ok)
                continue;
            // Set after the skip, so only rounds that are converted carry a trace naming the movie
            // and round.
            SCOPED_TRACE(CorpusName(movies[m]) + ", round " + std::to_string(round));
            std::unique_ptr<Fla::CFla> fla;
            std::unique_ptr<AS2::OopInfo> classes;
            // Value-initialised here and filled by Tavro::Convert. The same value is then passed
            // to Save.
            Fla::CStream::Version version{};
            // Converts in memory, with a sink that discards messages. Both the conversion and the
            // save must report success even on damaged input.
            ASSERT_TRUE(Tavro::Convert(read.swf.get(), Tavro::Tuning(), &CNullInterface::Instance(), "d_as", fla, classes,
                                       version));
            // Saving into memory exercises the whole document writer without touching the file
            // system.
            CMemoryStream out;
            EXPECT_TRUE(fla->Save(&out, version)) << fla->GetSaveError();
            ++converted;
        }
    }
    // Requires that enough damaged movies still read and converted for the test to mean something.
    EXPECT_GT(converted, 100u);
}

// The documents the authoring tool published the corpus movies from judge ours: each
// pair must agree on every fact fla_contents.py reads from both (stage, frame rate,
// background and the colour after it, the player version, frame count, pages, symbols,
// the library's kinds and linkages, layers per timeline and their kinds (mask, masked,
// folder), empty folder layers, selected layers, the keyframes of the layers holding
// elements, the spans of script keyframes, the elements of each keyframe, the matrices
// of instances, the flags of keyframes, the settings and colour effects of instances,
// tweens with their kinds and spans, the drawings' edge and style counts, their edges
// in absolute twips, on which sides of their edges the drawings hold fills, the scripts
// frame by frame as statements and the scripts of instances, the filters and blend
// modes of instances, the media items' kinds, names, sizes and formats, the bitmaps of
// fills and the frames that start sounds, the text fields with their characters, fonts,
// sizes and colours). A difference is either listed below with the reason the
// conversion cannot give the tool's own result (a rule of the system); any other
// difference is a defect and fails the test. A listed reason whose difference is gone
// fails the test too (the list claims a difference).
struct Explained {
    // Compared exactly with the corpus name of the tool's document, or "*" to match every pair
    // (see Names).
    const char* pair;   // the tool's document below the corpus folder
    // A fact key from the facts reader, compared exactly. For example "script.page.0.0" names one
    // script fact and does not cover "script.page.0.2".
    const char* fact;
    const char* reason;
};

// Each reason text is shared by every kExplained entry that points to it, so one rule of the
// system explains the same fact across many pairs.
const char* const kScriptLayers =
    "scripts get layers of their own (one per script of a frame) in a folder layer of their own (the option "
    "createFolderForScript, on by default), where the author kept them on the layer of the drawings";
// Together with kScriptLayers, this accounts for layer counts that the tool's document does not
// share.
const char* const kDepthLayers = "every depth of the movie's display list is a layer of its own";
const char* const kScriptKeyframes =
    "the author's script keyframes on the layer of the drawing repeat the drawing in each keyframe; the conversion "
    "draws it once per change the movie makes";
const char* const kButtonDepth =
    "the movie shows the button's states from records at one depth, which is one layer; the author drew them on two";
const char* const kFlattened =
    "the author placed a graphic symbol in the button, which publishing flattens: the movie keeps only its shape, "
    "drawn into each state";
const char* const kButtonCxform =
    "the colours of the button's states are in a DefineButtonCxform tag, which the conversion leaves out and names in "
    "its log";
// Listed with kGlyphSymbols for movieclip_get_instance_at_depth, where both rules add symbols.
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
// Listed for DefineMorphShape-MX together with kUnusedSymbols. The test at the end of the file
// checks the tween itself more closely.
const char* const kMorphDrawings =
    "the movie draws the tween's outline twice, once with its line and once with its fill, each on a layer of its own, "
    "and each change of style starts a new pair of drawings; the author drew one outline whose edges carry both. The "
    "last frame's shape carries every style of the tween";
const char* const kUnusedSymbols =
    "the author's library holds two graphic symbols that no frame uses, which publishing leaves out of the movie";
const char* const kCompiled =
    "the movie holds what the compiler made of the source: numbers as values (0.0 is 0, 0xFF is 255), SWF 4 booleans "
    "as 1 and 0, constant expressions and tests folded, x++ as ++x, return; as return undefined;, loadVariablesNum as "
    "loadVariables with a level, unary minus as 0 - x, a comparison turned round, and the locals of fast functions as "
    "registers (__reg2)";
const char* const kLoops =
    "a for loop comes back as the while loop it compiles into (its start before it, its step at the end of its body, "
    "x += 1 as x = x + 1), and a loop that leaves its function before the function's last statement as for (;;) "
    "with a return";
const char* const kEarlyReturn =
    "an if that closes its function comes back as the jump the movie holds: a return when the test fails";
const char* const kBranches =
    "the decompiler keeps the branches of an if in the order the movie jumps to them, so the test is inverted";
const char* const kGlyphSymbols =
    "the document has no record of an embedded font: every glyph of a font that a text drawn as glyphs uses becomes "
    "a graphic symbol in the library (a placeholder symbol for a font without outlines), where the tool keeps the "
    "font out of the library";
const char* const kStaticTextGlyphs =
    "static texts are drawn as rows of instances of their glyphs' symbols (the option staticTextMode, 1 by default), "
    "where the tool keeps a static text field";
// Covers almost every fact of loadvariables_method, since the two documents share only the rules
// that apply to any conversion.
const char* const kOtherSource =
    "the tool's document is not the source of this movie: its script differs and its library holds no shape";
const char* const kOtherPublish =
    "the tool's document publishes for another player version than the movie's own, so the movie was not published "
    "with these settings";
const char* const kNoPublishSettings = "the tool's document holds no publish settings";
// Byte fields whose values are the system's own rules, whatever the tool writes.
const char* const kSecondColour =
    "the conversion copies the options' second colour over the document's (secondColor, transparent black by "
    "default); the tool keeps its grid colour there";
// One of the "*" entries below; it applies to every pair.
const char* const kKeyframeFlags =
    "bit 2 of a keyframe's flags says that the keyframe has tween options, which only a motion tween has in a "
    "converted document; the tool sets it on every keyframe";
const char* const kSelectedLayer =
    "a converted timeline has no selected layer (the layer flags start clear and only a mask layer gets one, its lock); "
    "the tool marks the layer the author worked on last, or none";
// Also one of the "*" entries. The DefineButtonCxformSound-MX and other pairs list their own
// instancesettings reasons in addition.
const char* const kInstanceSettings =
    "every instance keeps the first setting a new instance has, 2; the tool writes 0 for graphic and button instances";

const char* const kClosedScript =
    "a script keyframe holds until the next script starts; the author closed the first one with a blank keyframe";

// The same pair and fact may appear with several reasons, as with DefineMorphShape-MX's "edges".
// All matching reasons are reported, and each entry must still match a real difference, or the
// check after the pair loop fails.
const std::vector<Explained> kExplained = {
    {"*", "secondcolour", kSecondColour},
    {"*", "keyframeflags", kKeyframeFlags},
    {"*", "selectedlayers", kSelectedLayer},
    {"ruffle-avm1/loadvariables/test.fla", "scriptspans.page.0", kClosedScript},
    {"ruffle-avm1/loadvariables_method/test.fla", "scriptspans.page.0", kClosedScript},
    {"ruffle-avm1/mcl_target_gif87a/test.fla", "scriptspans.page.0", kClosedScript},
    {"ruffle-avm1/mcl_target_jpg/test.fla", "scriptspans.page.0", kClosedScript},
    {"ruffle-avm1/mcl_unloadclip/test.fla", "scriptspans.page.0", kClosedScript},
    {"*", "instancesettings", kInstanceSettings},
    {"swf-tags/DefineBits-JpegTables-MX.fla", "bitmapfills", kBitmapShape},
    {"swf-tags/DefineBits-JpegTables-MX.fla", "edges", kBitmapShape},
    {"swf-tags/DefineBits-JpegTables-MX.fla", "elements.page.0", kBitmapShape},
    {"swf-tags/DefineBits-JpegTables-MX.fla", "fillsides", kBitmapShape},
    {"swf-tags/DefineBits-JpegTables-MX.fla", "matrices.page.0", kBitmapShape},
    {"swf-tags/DefineBits-JpegTables-MX.fla", "media.formats", kPublishedJpeg},
    {"swf-tags/DefineBits-JpegTables-MX.fla", "media.names", kMediaNames},
    {"swf-tags/DefineBits-JpegTables-MX.fla", "media.sizes", kJpegSize},
    {"swf-tags/DefineBits-JpegTables-MX.fla", "shapes", kBitmapShape},
    {"swf-tags/DefineBitsJpeg2-MX.fla", "bitmapfills", kBitmapShape},
    {"swf-tags/DefineBitsJpeg2-MX.fla", "edges", kBitmapShape},
    {"swf-tags/DefineBitsJpeg2-MX.fla", "elements.page.0", kBitmapShape},
    {"swf-tags/DefineBitsJpeg2-MX.fla", "fillsides", kBitmapShape},
    {"swf-tags/DefineBitsJpeg2-MX.fla", "matrices.page.0", kBitmapShape},
    {"swf-tags/DefineBitsJpeg2-MX.fla", "media.formats", kPublishedJpeg},
    {"swf-tags/DefineBitsJpeg2-MX.fla", "media.names", kMediaNames},
    {"swf-tags/DefineBitsJpeg2-MX.fla", "shapes", kBitmapShape},
    {"swf-tags/DefineButton-MX.fla", "keyframes.symbols", kButtonDepth},
    {"swf-tags/DefineButton-MX.fla", "layers.symbols", kButtonDepth},
    {"swf-tags/DefineButtonCxformSound-MX.fla", "coloureffects", kButtonCxform},
    {"swf-tags/DefineButtonCxformSound-MX.fla", "edges", kFlattened},
    {"swf-tags/DefineButtonCxformSound-MX.fla", "elements.symbols", kFlattened},
    {"swf-tags/DefineButtonCxformSound-MX.fla", "instancesettings", kFlattened},
    {"swf-tags/DefineButtonCxformSound-MX.fla", "keyframes.symbols", kFlattened},
    {"swf-tags/DefineButtonCxformSound-MX.fla", "layers.symbols", kFlattened},
    {"swf-tags/DefineButtonCxformSound-MX.fla", "library.kinds", kFlattened},
    {"swf-tags/DefineButtonCxformSound-MX.fla", "matrices.symbols", kFlattened},
    {"swf-tags/DefineButtonCxformSound-MX.fla", "media.names", kMediaNames},
    {"swf-tags/DefineButtonCxformSound-MX.fla", "sounds.symbols", kOnceLoops},
    {"swf-tags/DefineButtonCxformSound-MX.fla", "symbols", kFlattened},
    {"swf-tags/DefineFont-MX.fla", "edges", kGlyphSymbols},
    {"swf-tags/DefineFont-MX.fla", "elements.symbols", kGlyphSymbols},
    {"swf-tags/DefineFont-MX.fla", "fillsides", kGlyphSymbols},
    {"swf-tags/DefineFont-MX.fla", "keyframes.symbols", kGlyphSymbols},
    {"swf-tags/DefineFont-MX.fla", "layers.symbols", kGlyphSymbols},
    {"swf-tags/DefineFont-MX.fla", "library.kinds", kGlyphSymbols},
    {"swf-tags/DefineFont-MX.fla", "shapes", kGlyphSymbols},
    {"swf-tags/DefineFont-MX.fla", "symbols", kGlyphSymbols},
    {"swf-tags/DefineFont-MX.fla", "coloureffects", kStaticTextGlyphs},
    {"swf-tags/DefineFont-MX.fla", "elements.page.0", kStaticTextGlyphs},
    {"swf-tags/DefineFont-MX.fla", "matrices.page.0", kStaticTextGlyphs},
    {"swf-tags/DefineFont-MX.fla", "texts", kStaticTextGlyphs},
    {"swf-tags/DefineMorphShape-MX.fla", "edges", kMorphDrawings},
    {"swf-tags/DefineMorphShape-MX.fla", "edges", kUnusedSymbols},
    {"swf-tags/DefineMorphShape-MX.fla", "elements.page.0", kMorphDrawings},
    {"swf-tags/DefineMorphShape-MX.fla", "elements.symbols", kUnusedSymbols},
    {"swf-tags/DefineMorphShape-MX.fla", "keyframes.symbols", kUnusedSymbols},
    {"swf-tags/DefineMorphShape-MX.fla", "layers.symbols", kUnusedSymbols},
    {"swf-tags/DefineMorphShape-MX.fla", "library.kinds", kUnusedSymbols},
    {"swf-tags/DefineMorphShape-MX.fla", "shapes", kMorphDrawings},
    {"swf-tags/DefineMorphShape-MX.fla", "shapes", kUnusedSymbols},
    {"swf-tags/DefineMorphShape-MX.fla", "symbols", kUnusedSymbols},
    {"swf-tags/DefineText2-MX.fla", "edges", kGlyphSymbols},
    {"swf-tags/DefineText2-MX.fla", "elements.symbols", kGlyphSymbols},
    {"swf-tags/DefineText2-MX.fla", "fillsides", kGlyphSymbols},
    {"swf-tags/DefineText2-MX.fla", "keyframes.symbols", kGlyphSymbols},
    {"swf-tags/DefineText2-MX.fla", "layers.symbols", kGlyphSymbols},
    {"swf-tags/DefineText2-MX.fla", "library.kinds", kGlyphSymbols},
    {"swf-tags/DefineText2-MX.fla", "shapes", kGlyphSymbols},
    {"swf-tags/DefineText2-MX.fla", "symbols", kGlyphSymbols},
    {"swf-tags/DefineText2-MX.fla", "coloureffects", kStaticTextGlyphs},
    {"swf-tags/DefineText2-MX.fla", "elements.page.0", kStaticTextGlyphs},
    {"swf-tags/DefineText2-MX.fla", "matrices.page.0", kStaticTextGlyphs},
    {"swf-tags/DefineText2-MX.fla", "texts", kStaticTextGlyphs},
    {"ruffle-avm1/bitand/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/bitand/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/bitand/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/bitxor/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/bitxor/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/bitxor/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/custom_clip_methods/test.fla", "edges", kScriptKeyframes},
    {"ruffle-avm1/custom_clip_methods/test.fla", "elements.page.0", kScriptKeyframes},
    {"ruffle-avm1/custom_clip_methods/test.fla", "elements.symbols", kScriptKeyframes},
    {"ruffle-avm1/custom_clip_methods/test.fla", "keyframes.page.0", kScriptKeyframes},
    {"ruffle-avm1/custom_clip_methods/test.fla", "keyframes.symbols", kScriptKeyframes},
    {"ruffle-avm1/custom_clip_methods/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/custom_clip_methods/test.fla", "layerkinds.symbols", kScriptLayers},
    {"ruffle-avm1/custom_clip_methods/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/custom_clip_methods/test.fla", "layers.symbols", kScriptLayers},
    {"ruffle-avm1/custom_clip_methods/test.fla", "matrices.page.0", kScriptKeyframes},
    {"ruffle-avm1/custom_clip_methods/test.fla", "shapes", kScriptKeyframes},
    {"ruffle-avm1/edittext_antialiastype/test.fla", "keyframes.page.0", kDepthLayers},
    {"ruffle-avm1/edittext_antialiastype/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/edittext_antialiastype/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/edittext_antialiastype/test.fla", "layers.page.0", kDepthLayers},
    {"ruffle-avm1/edittext_antialiastype/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/edittext_default_format/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/edittext_default_format/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/edittext_default_format/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/edittext_hscroll/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/edittext_hscroll/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/edittext_hscroll/test.fla", "player", kNoPublishSettings},
    {"ruffle-avm1/edittext_html_entity/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/edittext_html_entity/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/edittext_html_entity/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/edittext_leading/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/edittext_leading/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/edittext_leading/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/edittext_margins/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/edittext_margins/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/edittext_margins/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/edittext_underline/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/edittext_underline/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/edittext_underline/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/equals_swf4/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/equals_swf4/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/equals_swf4/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/form_loader_encoding_1/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/form_loader_encoding_1/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/form_loader_encoding_1/test.fla", "player", kOtherPublish},
    {"ruffle-avm1/form_loader_encoding_1/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/form_loader_encoding_3/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/form_loader_encoding_3/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/form_loader_encoding_3/test.fla", "player", kOtherPublish},
    {"ruffle-avm1/form_loader_encoding_3/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/greater_swf6/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/greater_swf6/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/greater_swf6/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/greaterthan_swf5/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/greaterthan_swf5/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/greaterthan_swf5/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/lessthan_swf4/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/lessthan_swf4/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/lessthan_swf4/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/loadmovie_method/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/loadmovie_method/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/loadvariables/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/loadvariables/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/loadvariables/test.fla", "script.page.0.2", kBranches},
    {"ruffle-avm1/loadvariables_method/test.fla", "edges", kOtherSource},
    {"ruffle-avm1/loadvariables_method/test.fla", "elements.page.0", kOtherSource},
    {"ruffle-avm1/loadvariables_method/test.fla", "elements.symbols", kOtherSource},
    {"ruffle-avm1/loadvariables_method/test.fla", "fillsides", kOtherSource},
    {"ruffle-avm1/loadvariables_method/test.fla", "instancesettings", kOtherSource},
    {"ruffle-avm1/loadvariables_method/test.fla", "keyframes.page.0", kOtherSource},
    {"ruffle-avm1/loadvariables_method/test.fla", "keyframes.symbols", kOtherSource},
    {"ruffle-avm1/loadvariables_method/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/loadvariables_method/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/loadvariables_method/test.fla", "layers.page.0", kOtherSource},
    {"ruffle-avm1/loadvariables_method/test.fla", "layers.symbols", kOtherSource},
    {"ruffle-avm1/loadvariables_method/test.fla", "library.kinds", kOtherSource},
    {"ruffle-avm1/loadvariables_method/test.fla", "matrices.page.0", kOtherSource},
    {"ruffle-avm1/loadvariables_method/test.fla", "script.page.0.0", kOtherSource},
    {"ruffle-avm1/loadvariables_method/test.fla", "script.page.0.2", kOtherSource},
    {"ruffle-avm1/loadvariables_method/test.fla", "shapes", kOtherSource},
    {"ruffle-avm1/loadvariables_method/test.fla", "symbols", kOtherSource},
    {"ruffle-avm1/logical_ops_swf4/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/logical_ops_swf4/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/logical_ops_swf4/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/mcl_target_gif87a/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/mcl_target_gif87a/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/mcl_target_gif87a/test.fla", "script.page.0.0", kEarlyReturn},
    {"ruffle-avm1/mcl_target_gif87a/test.fla", "script.page.0.0", kLoops},
    {"ruffle-avm1/mcl_target_gif87a/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/mcl_target_jpg/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/mcl_target_jpg/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/mcl_target_jpg/test.fla", "script.page.0.0", kEarlyReturn},
    {"ruffle-avm1/mcl_target_jpg/test.fla", "script.page.0.0", kLoops},
    {"ruffle-avm1/mcl_target_jpg/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/mcl_unloadclip/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/mcl_unloadclip/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "edges", kShapeSymbol},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "elements.page.0", kShapeSymbol},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "elements.symbols", kShapeSymbol},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "elements.symbols", kGlyphSymbols},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "instancesettings", kShapeSymbol},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "keyframes.page.0", kDepthLayers},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "keyframes.symbols", kShapeSymbol},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "keyframes.symbols", kGlyphSymbols},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "layers.page.0", kDepthLayers},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "layers.symbols", kShapeSymbol},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "layers.symbols", kGlyphSymbols},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "library.kinds", kShapeSymbol},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "library.kinds", kGlyphSymbols},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "matrices.page.0", kShapeSymbol},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "matrices.symbols", kShapeSymbol},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "matrices.symbols", kGlyphSymbols},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "shapes", kShapeSymbol},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "symbols", kShapeSymbol},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "symbols", kGlyphSymbols},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "coloureffects", kStaticTextGlyphs},
    {"ruffle-avm1/movieclip_get_instance_at_depth/test.fla", "texts", kStaticTextGlyphs},
    {"ruffle-avm1/movieclip_invalid_get_bounds_2/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/movieclip_invalid_get_bounds_2/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/movieclip_invalid_get_bounds_2/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/movieclip_invalid_get_bounds_4/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/movieclip_invalid_get_bounds_4/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/movieclip_invalid_get_bounds_4/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/movieclip_invalid_get_bounds_6/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/movieclip_invalid_get_bounds_6/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/movieclip_invalid_get_bounds_6/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/movieclip_invalid_get_bounds_8/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/movieclip_invalid_get_bounds_8/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/movieclip_invalid_get_bounds_8/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/stage_property_representation/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/stage_property_representation/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/stage_property_representation/test.fla", "script.page.0.0", kLoops},
    {"ruffle-avm1/strictequals_swf6/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/strictequals_swf6/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/strictequals_swf6/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/textfield_cache_as_bitmap/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/textfield_cache_as_bitmap/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/textfield_cache_as_bitmap/test.fla", "layers.page.0", kDepthLayers},
    {"ruffle-avm1/textfield_cache_as_bitmap/test.fla", "player", kOtherPublish},
    {"ruffle-avm1/typeof_globals/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/typeof_globals/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/typeof_globals/test.fla", "script.page.0.0", kCompiled},
    {"ruffle-avm1/variable_args/test.fla", "edges", kScriptKeyframes},
    {"ruffle-avm1/variable_args/test.fla", "elements.page.0", kScriptKeyframes},
    {"ruffle-avm1/variable_args/test.fla", "elements.symbols", kScriptKeyframes},
    {"ruffle-avm1/variable_args/test.fla", "keyframes.page.0", kScriptKeyframes},
    {"ruffle-avm1/variable_args/test.fla", "keyframes.symbols", kScriptKeyframes},
    {"ruffle-avm1/variable_args/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/variable_args/test.fla", "layerkinds.symbols", kScriptLayers},
    {"ruffle-avm1/variable_args/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/variable_args/test.fla", "layers.symbols", kScriptLayers},
    {"ruffle-avm1/variable_args/test.fla", "matrices.page.0", kScriptKeyframes},
    {"ruffle-avm1/variable_args/test.fla", "script.page.0.0", kLoops},
    {"ruffle-avm1/variable_args/test.fla", "shapes", kScriptKeyframes},
    {"ruffle-avm1/xml_first_last_child/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/xml_first_last_child/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/xml_has_child_nodes/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/xml_has_child_nodes/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/xml_insert_before/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/xml_insert_before/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/xml_inspect_doctype/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/xml_inspect_doctype/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/xml_inspect_doctype/test.fla", "script.page.0.0", kLoops},
    {"ruffle-avm1/xml_inspect_xmldecl/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/xml_inspect_xmldecl/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/xml_inspect_xmldecl/test.fla", "script.page.0.0", kLoops},
    {"ruffle-avm1/xml_remove_node/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/xml_remove_node/test.fla", "layers.page.0", kScriptLayers},
    {"ruffle-avm1/xml_siblings/test.fla", "layerkinds.page.0", kScriptLayers},
    {"ruffle-avm1/xml_siblings/test.fla", "layers.page.0", kScriptLayers},
};

// An entry whose pair is "*" holds for every pair.
bool Names(const char* entry, const std::string& pair)
{
    // An exact match is tried first; otherwise the entry matches only when it is the wildcard.
    return pair == entry || std::strcmp(entry, "*") == 0;
}

// Scans the whole table in order and returns every entry matching both the pair and the fact. The
// pointers stay valid because kExplained is a constant that is never resized.
std::vector<const Explained*> ExplainedReasons(const std::string& pair, const std::string& fact)
{
    std::vector<const Explained*> found;
    for (const Explained& e : kExplained)
        if (Names(e.pair, pair) && fact == e.fact)
            found.push_back(&e);
    return found;
}

// Facts of a document that the pair comparison weighs: all but the layer listing of
// the main timeline, which names layers as each side's own rules do.
std::map<std::string, std::string> ComparedFacts(const std::map<std::string, std::string>& facts)
{
    // For example "layer.0" is dropped, while "layers.page.0" is kept: its sixth character is 's',
    // not '.', so the prefix test fails.
    std::map<std::string, std::string> compared;
    for (const auto& [key, value] : facts)
        if (key.rfind("layer.", 0) != 0)
            compared.emplace(key, value);
    return compared;
}

// A fact's value around where the two sides first differ.
std::string Shown(const std::map<std::string, std::string>& facts, const std::string& key, std::size_t from)
{
    // An absent key is shown as "-" rather than as an empty string, so a missing fact stands out
    // from one with an empty value.
    const auto found = facts.find(key);
    if (found == facts.end())
        return "-";
    const std::string& value = found->second;
    // A window of up to 120 bytes that starts 40 bytes before the first difference. With from =
    // 100 and a 300-byte value, the window is bytes 60 to 179, shown as "..." + value + "...".
    std::size_t start = from > 40 ? from - 40 : 0;
    // UTF-8 continuation bytes have the form 10xxxxxx. Stepping back while the byte is one moves
    // start onto the lead byte, so no character is cut at the front.
    while (start > 0 && (static_cast<unsigned char>(value[start]) & 0xC0) == 0x80)
        --start;
    std::size_t end = std::min(value.size(), start + 120);
    // Likewise moves end past any continuation bytes, so the last character in the window is
    // whole.
    while (end < value.size() && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80)
        ++end;
    // The ellipses mark only the sides that were cut: none when the window is the whole value.
    return (start ? "..." : "") + value.substr(start, end - start) + (end < value.size() ? "..." : "");
}

// Returns the length of the common prefix. "abc" and "abd" give 2. When one string is a prefix of
// the other, as with "ab" and "abc", the result is the shorter length, 2.
std::size_t FirstDifference(const std::string& a, const std::string& b)
{
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    return at;
}

// The statements of a script fact (fla_contents.py joins them by a pilcrow).
std::multiset<std::string> Statements(const std::string& value)
{
    // The separator is a multibyte sequence, so the steps below advance by mark.size(), not by
    // one.
    static const std::string mark = "\xC2\xB6";
    std::multiset<std::string> statements;
    std::size_t start = 0;
    // Empty pieces between two adjacent marks are kept as empty statements.
    for (std::size_t at; (at = value.find(mark, start)) != std::string::npos; start = at + mark.size())
        statements.insert(value.substr(start, at - start));
    // A trailing mark leaves no empty last piece: "a", mark, "b", mark gives {a, b}. An empty
    // value gives an empty set.
    if (start < value.size())
        statements.insert(value.substr(start));
    return statements;
}

bool IsScript(const std::string& key)
{
    // Both prefixes count. "scriptspans.page.0" matches neither, so script spans are compared
    // whole rather than statement by statement.
    return key.rfind("script.", 0) == 0 || key.rfind("scripts.", 0) == 0;
}

// The options the program converts with when the user changed none (appbase's option
// table), with the version chosen by the conversion.
Tavro::Tuning PairTuning()
{
    // Any field not set below keeps what Tavro::Tuning's default constructor gives. The first
    // three tests convert with that default, and only the pair tests use these values.
    Tavro::Tuning tuning;
    tuning.clipLayer.joinClipLayers = true;
    tuning.clipLayer.clipLayerName = "Mask layer";
    // The kScriptLayers reason depends on this option being on: it puts script layers into their
    // own folder.
    tuning.script.createFolderForScript = true;
    tuning.script.folderNameForScript = "Scripts";
    tuning.script.layerNameForScript = "Script layer";
    tuning.script.initLayerNameForScript = "#initclip";
    tuning.shape.compoundShapeLayerName = "Shape sublayer";
    tuning.sound.layerNameForSound = "Sound layer";
    tuning.frameLabel.layerNameForFrameLabel = "Label layer";
    tuning.visibleLayer.folderNameForVisibleLayers = "Visible layers";
    return tuning;
}

// Pairs each corpus movie with the tool's document it was published from and converts it with
// PairTuning. Each fact is scored, and a fact that differs must be covered by kExplained, while
// every kExplained entry must still cover a real difference. Per-pair scores and totals are
// printed for a reader to follow.
TEST(CorpusConvertTest, ConvertedMoviesAgreeWithTheToolsOwnDocuments)
{
    std::vector<std::pair<fs::path, fs::path>> pairs;
    // An "-MX.fla" file in swf-tags is paired with the .swf of the same stem next to it.
    for (const fs::path& fla : testing_support::CorpusFiles("swf-tags", "-MX.fla"))
        pairs.emplace_back(fs::path(fla).replace_extension(".swf"), fla);
    // In each of these test folders, test.fla is paired with the test.swf beside it.
    for (const fs::path& fla : testing_support::CorpusFiles("ruffle-avm1", "test.fla"))
        pairs.emplace_back(fla.parent_path() / "test.swf", fla);
    // A smaller count means corpus files were lost, which would hide differences and make listed
    // entries look stale.
    ASSERT_GE(pairs.size(), 48u);

    TempDir out;
    std::size_t matched = 0, compared = 0, explained = 0;
    std::size_t statementsMatched = 0, statementsCompared = 0;
    // Records each (entry pair, fact) that explained a real difference. A wildcard entry is
    // recorded as "*", which is the form the check after the loop looks up.
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& [swf, fla] : pairs) {
        const std::string pair = CorpusName(fla);
        SCOPED_TRACE(pair);
        testing_support::ReadMovie read(testing_support::ReadBytes(swf));
        // Unlike the first test, every paired movie must read; the reader's reports explain a
        // failure.
        ASSERT_TRUE(read.ok) << read.Reports();
        CRecordingInterface messages;
        ASSERT_TRUE(ConvertSwfToFla(read.swf.get(), out.Path().c_str(), "pair.fla", PairTuning(), &messages))
            << messages.All();
        // QUENBY_PAIR_DOCUMENTS names a folder that keeps our documents, for a look.
        if (const char* keep = std::getenv("QUENBY_PAIR_DOCUMENTS")) {
            std::string name = pair;
            std::replace(name.begin(), name.end(), '/', '_');
            fs::copy_file(out / "pair.fla", fs::path(keep) / name, fs::copy_options::overwrite_existing);
        }
        const auto ours = ComparedFacts(flaer_testing::ReadFacts(out / "pair.fla"));
        const auto theirs = ComparedFacts(flaer_testing::ReadFacts(fla));
        // The union of both sides' keys, so a fact present on only one side is still compared and
        // counted.
        std::set<std::string> keys;
        for (const auto& facts : {ours, theirs})
            for (const auto& [key, value] : facts)
                keys.insert(key);
        std::size_t score = 0;
        std::string differences;
        for (const std::string& key : keys) {
            // Fails when our document has a key starting "unread.", meaning the facts reader could
            // not read one of our timelines. substr(7) drops that seven-character prefix. Such
            // keys on the tool's side go through the ordinary comparison only.
            EXPECT_NE(key.rfind("unread.", 0) == 0 && ours.count(key), true)
                << "the judge cannot read our timeline " << key.substr(7) << ": " << ours.at(key);
            const auto mine = ours.find(key);
            const auto tool = theirs.find(key);
            const std::string mineValue = mine == ours.end() ? "" : mine->second;
            const std::string toolValue = tool == theirs.end() ? "" : tool->second;
            // Script statements are tallied before the equality test, so identical scripts add to
            // both counts as well.
            if (IsScript(key)) {
                const auto a = Statements(mineValue), b = Statements(toolValue);
                std::vector<std::string> common;
                std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
                statementsMatched += common.size();
                // For ours {a, a, b} and the tool's {a, c}, common is {a}: 1 is matched out of the
                // larger size, 3.
                statementsCompared += std::max(a.size(), b.size());
            }
            if (mine != ours.end() && tool != theirs.end() && mineValue == toolValue) {
                ++score;
                // An agreeing fact adds nothing to the differences report.
                continue;
            }
            const auto reasons = ExplainedReasons(pair, key);
            const std::size_t at = FirstDifference(mineValue, toolValue);
            // Any difference without a listed reason fails here. The message shows both values
            // around the first differing byte.
            EXPECT_FALSE(reasons.empty())
                << key << " differs: ours " << Shown(ours, key, at) << ", the tool's " << Shown(theirs, key, at);
            for (const Explained* e : reasons)
                seen.emplace(e->pair, key);
            // Counts explained facts, not reasons, so a fact with two listed reasons adds one.
            explained += reasons.empty() ? 0 : 1;
            differences += "\n    " + key + " (ours " + Shown(ours, key, at) + ", the tool's " + Shown(theirs, key, at) +
                           "):";
            for (const Explained* e : reasons)
                differences += std::string(" ") + e->reason + ".";
            if (reasons.empty())
                differences += " NOT EXPLAINED";
        }
        matched += score;
        // compared counts every key of the union, including those present on one side only.
        compared += keys.size();
        std::printf("pair %-55s %zu/%zu%s\n", pair.c_str(), score, keys.size(), differences.c_str());
    }
    // Fails for each listed entry that matched no difference in any pair. A listing that no longer
    // differs must be removed from kExplained.
    for (const Explained& e : kExplained)
        EXPECT_TRUE(seen.count({e.pair, e.fact}))
            << e.pair << " " << e.fact << " is listed as differing (" << e.reason
            << ") but agrees now: take it off the list";
    std::printf("pairs: %zu, facts matched %zu of %zu (%zu differences explained by the system's rules); script "
                "statements matched %zu of %zu\n",
                pairs.size(), matched, compared, explained, statementsMatched, statementsCompared);
}

// The authoring tool's own document of DefineMorphShape-MX.swf holds one layer: a shape
// tween over frames 0-28 and its end keyframe at frame 29, holding the drawing that the
// movie places there after the morph. The movie shows the morph at k/29 of its way at
// frame k, and that drawing at frame 29: the converted document has the same layer,
// keyframes and tween, and its end keyframe draws what the tool's does.
TEST(CorpusConvertTest, AMorphPublishedWithItsEndDrawingIsTheTweenTheAuthorMade)
{
    // The .fla with the same stem in the same folder is the tool's document for this movie.
    const fs::path swf = testing_support::CorpusDir() / "swf-tags" / "DefineMorphShape-MX.swf";
    testing_support::ReadMovie read(testing_support::ReadBytes(swf));
    ASSERT_TRUE(read.ok) << read.Reports();
    TempDir out;
    CRecordingInterface messages;
    // Converted with the same tuning as the pair test, so its facts line up with the pair
    // comparison.
    ASSERT_TRUE(ConvertSwfToFla(read.swf.get(), out.Path().c_str(), "morph.fla", PairTuning(), &messages))
        << messages.All();
    auto ours = flaer_testing::ReadFacts(out / "morph.fla");
    auto theirs = flaer_testing::ReadFacts(fs::path(swf).replace_extension(".fla"));
    // Frames, main-timeline layers, tweens and keyframes must equal the tool's. The symbol count
    // of ours must be "0", since the tool's library also holds the two unused symbols of
    // kUnusedSymbols.
    for (const char* key : {"frames", "layers.page.0", "tweens.page.0", "keyframes.page.0", "symbols"})
        EXPECT_EQ(ours[key], key == std::string("symbols") ? "0" : theirs[key]) << key;
    // Each layer's keyframe durations, after its name.
    const auto durations = [](const std::string& layer) { return layer.substr(layer.find('\t') + 1); };
    ASSERT_TRUE(ours.count("layer.0") && theirs.count("layer.0"));
    EXPECT_EQ(durations(ours["layer.0"]), durations(theirs["layer.0"]));
    // "29,1" is the tween keyframe spanning frames 0 to 28 and the single end keyframe at frame
    // 29.
    EXPECT_EQ(durations(theirs["layer.0"]), "29,1");
    // No second layer in ours means the morph is not split into separate line and fill layers.
    EXPECT_FALSE(ours.count("layer.1")) << ours["layer.1"];
    // The tool's last drawing is its end keyframe's, edge for edge.
    const std::string& tool = theirs["edges"];
    // The tool's drawings are joined by " | ". The part after the last one, skipping its three
    // characters, is the end keyframe's drawing.
    const std::string end = tool.substr(tool.rfind(" | ") + 3);
    // That drawing must appear somewhere in our edges.
    EXPECT_NE(ours["edges"].find(end), std::string::npos) << ours["edges"];
    // This conversion must not log any warning.
    EXPECT_TRUE(messages.Texts("warning").empty()) << messages.All();
}

} // namespace
