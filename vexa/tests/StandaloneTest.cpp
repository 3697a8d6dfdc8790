#include "testing/helpers/MediaJudge.h"
#include "testing/helpers/RasterImage.h"
#include "vexa/tests/ExtractSupport.h"
#include "vexa/tests/MovieBuilder.h"
#include "vexa/tests/StandaloneJudge.h"

#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/display/ControlTags.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/media/Video.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/shapes/Shapes.h"
#include "LowCore/text/Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include <set>

using namespace movie_builder;
using testing_support::CorpusPath;
using testing_support::ReadBytes;
using testing_support::ReadMovie;
using testing_support::TempDir;
using vexa::tree::resource_kind;

namespace {

// Every group but the scripts in one format.
vexa::extractor::format_codes AllIn(int code)
{
    vexa::extractor::format_codes codes;
    codes.fill(code);
    codes[vexa::tree::index_of(resource_kind::scripts)] = vexa::extractor::skip;
    return codes;
}

// The files below a folder without their extensions.
std::set<std::string> Stems(const std::filesystem::path& folder)
{
    std::set<std::string> out;
    for (const std::string& f : FilesBelow(folder))
        out.insert(std::filesystem::path(f).replace_extension().string());
    return out;
}

// The tags of a movie read with the object model, by code.
std::vector<std::uint16_t> TagCodes(const CSWF& swf)
{
    std::vector<std::uint16_t> out;
    for (int i = 0; i < swf.m_Tags->GetSize(); ++i)
        out.push_back(swf.m_Tags->GetTag(i)->m_TagCode);
    return out;
}

ReadMovie ReadFile(const std::filesystem::path& file)
{
    ReadMovie movie(ReadBytes(file));
    EXPECT_TRUE(movie.ok) << file << "\n" << movie.Reports();
    return movie;
}

} // namespace

// Movies with shapes, morphs, fonts, texts, bitmaps, buttons, sprites, sounds and
// frames of every sort: each resource becomes a movie that python3-yaswfp reads with
// its length, its frame count and an End tag, placing only what it defined before,
// and the same resource becomes a document the compound-file readers open.
TEST(StandaloneMovies, EveryKindOfCorpusMoviesAsMovieAndAsDocument)
{
    const char* const movies[] = {
        "ruffle-avm1/click_block/test.swf",                  "ruffle-avm1/clone_sprite_types/test.swf",
        "ruffle-avm1/focus_mouse/test.swf",                  "ruffle-avm1/sound/test.swf",
        "swf-tags/DefineButtonCxformSound-MX.swf",           "swf-tags/DefineMorphShape-MX.swf",
        "swf-tags/DefineFont-MX.swf",                        "swf-tags/DefineText2-MX.swf",
        "swf-tags/DefineBits-JpegTables-MX.swf",             "swf-tags/DefineBitsJpeg2-MX.swf",
        "swf-tags/DefineBitsLossless.swf",                   "swf-tags/DefineSound.swf",
        "swf-tags/SoundStreamHead2.swf",                     "swf-tags/DefineButton-MX.swf",
    };
    // What these movies hold that no movie of its own can show, said alike in both formats.
    const std::map<std::string, std::vector<std::string>> said = {
        {"ruffle-avm1/click_block/test.swf", {"Fonts/Font 9: the font has no glyphs to show."}},
        {"ruffle-avm1/clone_sprite_types/test.swf",
         {"Videos/Video 8 was not written: the video has no frames.", "1 of 8 resources was not written."}},
    };
    TempDir dir;
    for (std::size_t i = 0; i < std::size(movies); ++i) {
        SCOPED_TRACE(movies[i]);
        const auto bytes = ReadBytes(CorpusPath(movies[i]));
        const std::string id = std::to_string(i);
        RecordingInterface swfLog, flaLog;
        ASSERT_TRUE(Extract(bytes, AllIn(0), dir / "swf" / id, swfLog));
        ASSERT_TRUE(Extract(bytes, AllIn(1), dir / "fla" / id, flaLog));
        const auto warnings = said.find(movies[i]);
        const std::vector<std::string> expected = warnings == said.end() ? std::vector<std::string>{} : warnings->second;
        EXPECT_EQ(swfLog.warnings, expected);
        EXPECT_EQ(flaLog.warnings, expected);
        EXPECT_EQ(Stems(dir / "swf" / id), Stems(dir / "fla" / id));
    }
    const auto passed = JudgeExtraction(dir / "swf");
    for (const char* group : {"Images", "Shapes", "Moprhs", "Fonts", "Texts", "Sounds", "Buttons", "Sprites", "Frames"})
        EXPECT_GE(passed.count(group) ? passed.at(group) : 0, 2u) << group;
    const auto documents = JudgeExtraction(dir / "fla");
    EXPECT_EQ(documents.at("fla"), FilesEndingIn(dir / "swf", ".swf").size());
}

// A movie ffmpeg made, with Sorenson video and MP3 stream sound: the movie of its
// video and the movie of its stream sound decode in ffmpeg to the very pictures and
// samples of the whole movie, and each counts the frames it shows.
TEST(StandaloneMovies, VideoAndStreamSoundDecodeAsTheMoviesOwn)
{
    TempDir dir;
    const auto original =
        media_judge::FfmpegMovie(dir.Path(), "movie.swf", 10, {"-c:v", "flv1", "-c:a", "libmp3lame"});
    RecordingInterface log;
    const auto out = dir / "out";
    ASSERT_TRUE(Extract(ReadBytes(original), Codes({{resource_kind::video, 0}, {resource_kind::sounds, 0}}), out, log));
    EXPECT_EQ(log.warnings, std::vector<std::string>{});
    const auto videos = FilesEndingIn(out / "Videos", ".swf");
    const auto sounds = FilesEndingIn(out / "Sounds", ".swf");
    ASSERT_EQ(videos.size(), 1u);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(media_judge::PictureHashes(videos[0]), media_judge::PictureHashes(original));
    EXPECT_EQ(media_judge::DecodedSamples(sounds[0]), media_judge::DecodedSamples(original));
    for (const auto& [file, verdict] : JudgeStandalone({videos[0], sounds[0]}))
        EXPECT_EQ(VerdictField(verdict, "frames"), 10) << file << ": " << verdict;
}

namespace {

// The movie a one-group extraction wrote for one resource, read with the model.
struct Written {
    TempDir dir;
    RecordingInterface log;
    bool ok = false;

    Written(const Bytes& movie, resource_kind kind, int code = 0)
    {
        ok = Extract(movie, Codes({{kind, code}}), dir.Path(), log);
    }
    std::filesystem::path operator/(const std::string& relative) const { return dir.Path() / relative; }
};

const CTextTag* FindText(const CSWF& swf)
{
    for (int i = 0; i < swf.m_Tags->GetSize(); ++i)
        if (auto* text = dyn_cast<const CTextTag>(swf.m_Tags->GetTag(i)))
            return text;
    return nullptr;
}

} // namespace

// A font's movie shows its glyphs in a grid of rows that each start at their own
// offset. The offsets are signed 16-bit numbers: past 992 glyphs the rows of 1024
// twips would run over them, so the cells get smaller. The glyphs are light on a
// background darker than half brightness, and dark on a lighter one or on none.
TEST(StandaloneMovies, FontsLayTheirGlyphsInAGridThatFits)
{
    struct Case {
        int glyphs;
        int background;   // 0xRRGGBB, -1 for none
        std::uint32_t columns, rows;
        std::int32_t cell;
        int color;
    };
    const Case cases[] = {
        {10, -1, 4, 3, 1024, 0},         {10, 0x000000, 4, 3, 1024, 0xFFFFFF}, {10, 0x202020, 4, 3, 1024, 0xFFFFFF},
        {10, 0xFFFFFF, 4, 3, 1024, 0},   {1, -1, 1, 1, 1024, 0},               {992, -1, 32, 31, 1024, 0},
        {993, -1, 32, 32, 1023, 0},      {4000, 0x000000, 64, 63, 520, 0xFFFFFF},
        // Dark by their brightness, whatever red, green and blue add up to.
        {10, 0x31497D, 4, 3, 1024, 0xFFFFFF}, {10, 0x0000FF, 4, 3, 1024, 0xFFFFFF},
        {10, 0x7F7F7F, 4, 3, 1024, 0xFFFFFF}, {10, 0x008000, 4, 3, 1024, 0xFFFFFF},
        {10, 0x808080, 4, 3, 1024, 0},        {10, 0x00C000, 4, 3, 1024, 0xFFFFFF},
        {10, 0x00FF00, 4, 3, 1024, 0},
        {10, 0xFFFF00, 4, 3, 1024, 0},        {10, 0xC04000, 4, 3, 1024, 0xFFFFFF},
        // Red weighs more than blue: orange is light, azure dark.
        {10, 0xFF8000, 4, 3, 1024, 0},        {10, 0x0080FF, 4, 3, 1024, 0xFFFFFF},
        {10, 0xFF9933, 4, 3, 1024, 0},        {10, 0x3399FF, 4, 3, 1024, 0},
        {10, 0x2070E0, 4, 3, 1024, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.glyphs) + " glyphs, background " + std::to_string(c.background));
        std::vector<TagRecord> tags;
        if (c.background >= 0)
            tags.push_back(background(c.background >> 16, (c.background >> 8) & 0xFF, c.background & 0xFF));
        tags.push_back(font1(7, c.glyphs));
        tags.push_back(show_frame());
        const Written out(movie(tags), resource_kind::fonts);
        ASSERT_TRUE(out.ok);
        const auto file = out / "Fonts/Font 7.swf";
        EXPECT_EQ(JudgeStandalone({file}).at(file.string()).rfind("ok frames=1 ", 0), 0u);
        const ReadMovie read = ReadFile(file);
        const CRectItem& stage = *read.swf->m_Header->m_FrameRect;
        EXPECT_EQ(stage.m_Xmax - stage.m_Xmin, static_cast<std::int32_t>(c.columns) * c.cell);
        EXPECT_EQ(stage.m_Ymax - stage.m_Ymin, static_cast<std::int32_t>(c.rows) * c.cell);
        const CTextTag* text = FindText(*read.swf);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->m_CharacterId, 8);
        std::vector<std::int32_t> rows;
        std::uint32_t glyphs = 0, lastRun = 0;
        std::int32_t lastX = 0;
        for (int i = 0; i < text->m_TextRecords->GetSize(); ++i) {
            const CSWFItem* part = text->m_TextRecords->GetItem(i);
            if (auto* style = dyn_cast<const CTextRecordType1Item>(part)) {
                ASSERT_TRUE(style->m_StyleFlagsHasYOffset && style->m_StyleFlagsHasXOffset && style->m_TextColor);
                EXPECT_EQ(style->m_TextColor->GetColor(), c.color == 0 ? 0 : 0xFFFFFF);
                EXPECT_EQ(style->m_TextHeight, c.cell);
                rows.push_back(style->m_YOffset);
                lastX = style->m_XOffset;
            } else if (auto* run = dyn_cast<const CTextRecordType0Item>(part)) {
                lastRun = static_cast<std::uint32_t>(run->GetSize());
                glyphs += lastRun;
            }
        }
        EXPECT_EQ(glyphs, static_cast<std::uint32_t>(c.glyphs));
        ASSERT_EQ(rows.size(), c.rows);
        for (std::size_t r = 0; r < rows.size(); ++r)
            EXPECT_EQ(rows[r], static_cast<std::int32_t>(r + 1) * c.cell);
        // The last row, shorter than the others, is centred.
        EXPECT_EQ(lastX, static_cast<std::int32_t>(c.columns - lastRun) * c.cell / 2);
    }
}

// A video's movie shows in every frame the stream's frame it carries: the ratio of
// the video's placement is the VideoFrame's own number, across gaps in the timeline,
// frames a sprite holds and streams whose numbers do not start at 0.
TEST(StandaloneMovies, AVideosMovieShowsTheFramesItCarries)
{
    auto frame = [](int n) { return video_frame(1, static_cast<std::uint16_t>(n), h263(n == 0 ? 0 : 1)); };
    struct Case {
        const char* name;
        std::vector<TagRecord> tags;
        std::vector<int> shown;   // per frame of the video's movie, -1 for a frame before any
    };
    const Case cases[] = {
        {"gaps in the timeline",
         {frame(0), show_frame(), frame(1), show_frame(), frame(2), show_frame(), show_frame(), show_frame(), frame(3),
          show_frame(), frame(4), show_frame()},
         {0, 1, 2, 2, 2, 3, 4}},
        {"a sprite, then the main movie",
         {define_sprite(2, {frame(0), show_frame(), frame(1), show_frame()}), show_frame(), frame(2), show_frame(),
          show_frame(), frame(3), show_frame()},
         {0, 1, 2, 2, 3}},
        {"numbers from 5", {frame(5), show_frame(), frame(6), show_frame(), show_frame(), frame(7), show_frame()},
         {5, 6, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TagRecord> tags = {define_video(1, 8, 128, 96, 2)};
        tags.insert(tags.end(), c.tags.begin(), c.tags.end());
        const Written out(movie(tags), resource_kind::video);
        ASSERT_TRUE(out.ok);
        const ReadMovie read = ReadFile(out / "Videos/Video 1.swf");
        // What depth 0 shows at each ShowFrame, and the frame the last VideoFrame met
        // carries.
        std::vector<int> shown;
        int ratio = -1, carried = -1;
        for (int i = 0; i < read.swf->m_Tags->GetSize(); ++i) {
            const CTag* tag = read.swf->m_Tags->GetTag(i);
            if (const auto* place = dyn_cast<const CPlaceObject2Tag>(tag)) {
                ASSERT_EQ(place->m_Depth, 0);
                if (place->m_HasRatio)
                    ratio = place->m_Ratio;
                else if (place->m_HasCharacter)
                    ratio = 0;
            } else if (const auto* video = dyn_cast<const CVideoFrameTag>(tag)) {
                carried = video->m_FrameNum;
            } else if (tag->m_TagCode == SwfTag::ShowFrame) {
                EXPECT_EQ(ratio, carried) << "frame " << shown.size();
                shown.push_back(ratio);
            }
        }
        EXPECT_EQ(shown, c.shown);
    }
}

// A DefineFont holds outlines only; its DefineFontInfo gives the font its name and
// the codes of its glyphs. The movie of a text in such a font, and the font's own,
// hold the info after the font, as python3-yaswfp reads them.
TEST(StandaloneMovies, FontsKeepTheirInfo)
{
    const Bytes original = movie({font1(1, 3), font_info(1, "Verdana", {'H', 'i', '!'}), font1(5, 2),
                                  define_text(2, {{1, 240, 240, -1, {0, 1, 2}}}), place(2, 1), show_frame()});
    const struct {
        resource_kind kind;
        const char* file;
        const char* tags;
    } cases[] = {
        {resource_kind::texts, "Texts/Static text 2.swf", "DefineFont DefineFontInfo:1:Verdana DefineText PlaceObject ShowFrame"},
        {resource_kind::fonts, "Fonts/Font 1.swf", "DefineFont DefineFontInfo:1:Verdana DefineText PlaceObject ShowFrame"},
        {resource_kind::fonts, "Fonts/Font 5.swf", "DefineFont DefineText PlaceObject ShowFrame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Written out(original, c.kind);
        ASSERT_TRUE(out.ok);
        const auto run = testing_support::RunCommand(
            {testing_support::SystemPython(), "-c",
             "import sys\nimport yaswfp.swfparser as p\nnames = []\n"
             "for t in p.parsefile(sys.argv[1]).tags:\n"
             "    if t.name == 'DefineFontInfo':\n"
             "        b = t.raw_payload\n"
             "        names.append('%s:%d:%s' % (t.name, b[0] | b[1] << 8, b[3:3 + b[2]].decode()))\n"
             "    else:\n"
             "        names.append(t.name)\n"
             "print(' '.join(names))",
             (out / c.file).string()});
        ASSERT_EQ(run.status, 0) << run.err << " (python3-yaswfp must be installed)";
        EXPECT_EQ(run.out, std::string(c.tags) + "\n");
    }
}

// Sprites that show themselves or each other are written once each and end; sprites
// inside each other deeper than the nesting cap are refused with the reason, the
// others are written.
TEST(StandaloneMovies, SpritesInsideThemselvesEndAndDeepNestingIsRefused)
{
    {
        const Written out(movie({define_sprite(1, {place(1, 1), show_frame()}),
                                 define_sprite(2, {place(3, 1), show_frame()}),
                                 define_sprite(3, {place(2, 1), show_frame()}), show_frame()}),
                          resource_kind::sprites);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(out.log.warnings, std::vector<std::string>{});
        for (const char* name : {"Sprites/Sprite 1.swf", "Sprites/Sprite 2.swf", "Sprites/Sprite 3.swf"}) {
            const ReadMovie read = ReadFile(out / name);
            std::multiset<std::uint32_t> defined;
            for (int i = 0; i < read.swf->m_Tags->GetSize(); ++i)
                if (read.swf->m_Tags->GetTag(i)->m_TagCode == SwfTag::DefineSprite)
                    defined.insert(read.swf->m_Tags->GetTag(i)->GetCharacterId());
            EXPECT_EQ(defined.size(), std::string(name) == "Sprites/Sprite 1.swf" ? 1u : 2u) << name;
            EXPECT_EQ(std::set<std::uint32_t>(defined.begin(), defined.end()).size(), defined.size()) << name;
        }
    }
    std::vector<TagRecord> nested = {define_sprite(1, {show_frame()})};
    for (std::uint16_t id = 2; id <= 66; ++id)
        nested.push_back(define_sprite(id, {place(id - 1, 1), show_frame()}));
    nested.push_back(show_frame());
    const Written out(movie(nested), resource_kind::sprites);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.log.warnings,
              (std::vector<std::string>{
                  "Sprites/Sprite 65 was not written: its sprites and buttons nest more than 64 levels deep.",
                  "Sprites/Sprite 66 was not written: its sprites and buttons nest more than 64 levels deep.",
                  "2 of 66 resources were not written."}));
    const auto file = out / "Sprites/Sprite 64.swf";
    EXPECT_EQ(VerdictField(JudgeStandalone({file}).at(file.string()), "defines"), 64);
    EXPECT_FALSE(std::filesystem::exists(out / "Sprites/Sprite 65.swf"));
}

namespace {

// A PlaceObject of `id` at `depth` moved by (x, y) twips, whose colour transform
// without alpha halves red and adds 16 to blue.
TagRecord PlaceTinted(std::uint16_t id, std::uint16_t depth, std::int32_t x, std::int32_t y)
{
    return {SwfTag::PlaceObject, BitWriter()
                                     .u16(id)
                                     .u16(depth)
                                     .bits(0, 1)   // no scale
                                     .bits(0, 1)   // no rotation
                                     .bits(12, 5)
                                     .bits(static_cast<std::uint32_t>(x) & 0xFFF, 12)
                                     .bits(static_cast<std::uint32_t>(y) & 0xFFF, 12)
                                     .bits(1, 1)   // additions
                                     .bits(1, 1)   // multipliers
                                     .bits(10, 4)
                                     .bits(128, 10)
                                     .bits(256, 10)
                                     .bits(256, 10)
                                     .bits(0, 10)
                                     .bits(0, 10)
                                     .bits(16, 10)
                                     .done()};
}

// A PlaceObject2 that places (or, `move`, moves) `depth` at (x, y) twips, with a new
// character when `id` is not 0, and a ratio, name and clip depth when given.
TagRecord Place2(bool move, std::uint16_t depth, std::int32_t x, std::int32_t y, std::uint16_t id = 0, int ratio = -1,
               const std::string& name = {}, int clipDepth = -1)
{
    BitWriter w;
    w.bits(0, 1)
        .bits(clipDepth >= 0, 1)
        .bits(!name.empty(), 1)
        .bits(ratio >= 0, 1)
        .bits(0, 1)
        .bits(1, 1)
        .bits(id != 0, 1)
        .bits(move, 1)
        .u16(depth);
    if (id != 0)
        w.u16(id);
    w.bits(0, 1).bits(0, 1).bits(14, 5).bits(static_cast<std::uint32_t>(x) & 0x3FFF, 14).bits(
        static_cast<std::uint32_t>(y) & 0x3FFF, 14);
    if (ratio >= 0)
        w.u16(static_cast<std::uint16_t>(ratio));
    if (!name.empty())
        w.str(name);
    if (clipDepth >= 0)
        w.u16(static_cast<std::uint16_t>(clipDepth));
    return {SwfTag::PlaceObject2, w.done()};
}

} // namespace

// A frame's movie places each depth once, with the state the frame shows: the
// character a later tag put there (only it is defined), the matrix, the colour
// transform of a PlaceObject (its alpha kept), ratio, name, clip depth and blend
// mode, however many tags built them. python3-yaswfp and a display list of its own
// compare every frame with the original's.
TEST(StandaloneMovies, FramesPlaceEachDepthOnceAsTheFrameShowsIt)
{
    std::vector<TagRecord> tags = {shape3(1), shape3(2), shape3(3), define_sound(4), PlaceTinted(1, 1, 100, -40),
                                   Place2(false, 2, 0, 0, 2, 7, "clip", 5), show_frame(),
                                   // The depth a PlaceObject placed moves; the other takes a new character.
                                   Place2(true, 1, 200, 300), Place2(true, 2, -8, 9, 3), start_sound(4), place3_blend(2, 3), show_frame(),
                                   remove2(1), PlaceTinted(1, 5, -1, 1), show_frame()};
    for (int frame = 0; frame < 5; ++frame) {
        for (int step = 0; step < 8; ++step)
            tags.push_back(Place2(true, 2, frame * 100 + step, -step, 0, frame * 8 + step));
        tags.push_back(show_frame());
    }
    const Bytes original = movie(tags);
    const Written out(original, resource_kind::frames);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.log.warnings, std::vector<std::string>{});
    testing_support::WriteBytes(out / "original.swf", original);
    const auto verdicts = JudgeFrames(out / "original.swf", out / "Frames");
    EXPECT_EQ(verdicts.at((out / "original.swf").string()), "frames=8");
    ASSERT_EQ(verdicts.size(), 9u);
    for (const auto& [file, verdict] : verdicts)
        if (file != (out / "original.swf").string()) {
            EXPECT_EQ(verdict.rfind("ok depths=", 0), 0u) << file << ": " << verdict;
        }
    EXPECT_EQ(verdicts.at((out / "Frames/Frame 7.swf").string()), "ok depths=2");

    const auto file = out / "Frames/Frame 1.swf";
    const std::string verdict = JudgeStandalone({file}).at(file.string());
    EXPECT_EQ(verdict.rfind("ok ", 0), 0u) << verdict;
    EXPECT_EQ(VerdictField(verdict, "places"), 2);
    EXPECT_EQ(VerdictField(verdict, "defines"), 3);
    const ReadMovie read = ReadFile(file);
    EXPECT_EQ(TagCodes(*read.swf),
              (std::vector<std::uint16_t>{SwfTag::DefineShape3, SwfTag::DefineShape3, SwfTag::DefineSound,
                                          SwfTag::PlaceObject2, SwfTag::PlaceObject3, SwfTag::StartSound,
                                          SwfTag::ShowFrame}));
    const auto* blended = dyn_cast<const CPlaceObject3Tag>(read.swf->m_Tags->GetTag(4));
    ASSERT_NE(blended, nullptr);
    EXPECT_TRUE(blended->m_HasBlendMode);
    EXPECT_EQ(blended->m_BlendMode, 3u);
    EXPECT_EQ(TagCodes(*ReadFile(out / "Frames/Frame 2.swf").swf),
              (std::vector<std::uint16_t>{SwfTag::DefineShape3, SwfTag::DefineShape3, SwfTag::PlaceObject3,
                                          SwfTag::PlaceObject, SwfTag::ShowFrame}));
}

// A bitmap that a place tag names by its id shows in players as a picture of its own:
// the frame's movie defines it and places it as the frame shows it, beside the other
// depths, a DefineBits with the movie's JPEG tables.
TEST(StandaloneMovies, FramesKeepBitmapsPlacedByTheirId)
{
    const Bytes jpeg = testing_support::Cjpeg(testing_support::TestPicture(8, 8, 3, 2));
    const Bytes original = movie({jpeg_tables({0xFF, 0xD8, 0xFF, 0xD9}), define_bits(1, jpeg),
                                  lossless(1, 2, 5, 2, 2, Bytes(16, 0x80)), shape3(3), place(1, 1), place(3, 2),
                                  PlaceTinted(2, 3, 40, 60), show_frame(), remove2(3), Place2(true, 1, 100, 0),
                                  show_frame()});
    const Written out(original, resource_kind::frames);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.log.warnings, std::vector<std::string>{});
    testing_support::WriteBytes(out / "original.swf", original);
    const auto verdicts = JudgeFrames(out / "original.swf", out / "Frames");
    EXPECT_EQ(verdicts.at((out / "original.swf").string()), "frames=2");
    EXPECT_EQ(verdicts.at((out / "Frames/Frame 0.swf").string()), "ok depths=3");
    EXPECT_EQ(verdicts.at((out / "Frames/Frame 1.swf").string()), "ok depths=2");
    const auto file = out / "Frames/Frame 0.swf";
    const std::string verdict = JudgeStandalone({file}).at(file.string());
    EXPECT_EQ(verdict.rfind("ok ", 0), 0u) << verdict;
    EXPECT_EQ(VerdictField(verdict, "places"), 3);
    EXPECT_EQ(VerdictField(verdict, "defines"), 3);
    EXPECT_EQ(TagCodes(*ReadFile(file).swf),
              (std::vector<std::uint16_t>{SwfTag::JPEGTables, SwfTag::DefineBits, SwfTag::DefineShape3,
                                          SwfTag::DefineBitsLossless, SwfTag::PlaceObject, SwfTag::PlaceObject,
                                          SwfTag::PlaceObject, SwfTag::ShowFrame}));
}

// Real movies, those of ActionScript 3 among them: every frame's movie places each
// depth once and shows what the original shows in that frame.
TEST(StandaloneMovies, CorpusFramesShowWhatTheOriginalShows)
{
    const char* const movies[] = {
        "ruffle-avm1/click_block/test.swf",       "ruffle-avm1/clone_sprite_types/test.swf",
        "ruffle-avm1/focus_mouse/test.swf",       "swf-tags/DefineMorphShape-MX.swf",
        "swf-tags/DefineButton-MX.swf",           "swf-tags/DefineText2-MX.swf",
        "swf-tags/DefineBitsLossless.swf",        "swf-tags/DefineShape4.swf",
        "swf-tags/DefineFont4.swf",               "swf-tags/PlaceObject4.swf",
        "swf-tags/DefineScalingGrid.swf",         "swf-tags/DefineMorphShape2.swf",
    };
    std::size_t judged = 0, frames = 0;
    for (const char* name : movies) {
        SCOPED_TRACE(name);
        const Written out(ReadBytes(CorpusPath(name)), resource_kind::frames);
        ASSERT_TRUE(out.ok);
        const auto verdicts = JudgeFrames(CorpusPath(name), out / "Frames");
        const std::string& whole = verdicts.at(CorpusPath(name).string());
        if (whole.rfind("frames=", 0) != 0)
            continue;
        ++judged;
        EXPECT_EQ(VerdictField(" " + whole, "frames") + 1, static_cast<long long>(verdicts.size())) << whole;
        for (const auto& [file, verdict] : verdicts)
            if (file != CorpusPath(name).string()) {
                EXPECT_EQ(verdict.rfind("ok depths=", 0), 0u) << file << ": " << verdict;
                ++frames;
            }
    }
    EXPECT_GE(judged, 10u);
    EXPECT_GE(frames, 50u);
}

// A shape's movie opens with the movie's attributes and background, and shows the
// shape on a stage of its bounds.
TEST(StandaloneMovies, ShapesKeepTheMoviesAttributesAndFitTheStage)
{
    const Written out(ReadBytes(CorpusPath("swf-tags/DefineShape.swf")), resource_kind::shapes);
    ASSERT_TRUE(out.ok);
    const ReadMovie read = ReadFile(out / "Shapes/Shape 1.swf");
    EXPECT_EQ(TagCodes(*read.swf), (std::vector<std::uint16_t>{SwfTag::FileAttributes, SwfTag::SetBackgroundColor,
                                                               SwfTag::DefineShape, SwfTag::PlaceObject,
                                                               SwfTag::ShowFrame}));
    const auto* shape = dyn_cast<const CShapeTag>(read.swf->m_Tags->GetTag(2));
    ASSERT_NE(shape, nullptr);
    const CRectItem& stage = *read.swf->m_Header->m_FrameRect;
    EXPECT_EQ(stage.m_Xmin, shape->m_ShapeBounds->m_Xmin);
    EXPECT_EQ(stage.m_Xmax, shape->m_ShapeBounds->m_Xmax);
    EXPECT_EQ(stage.m_Ymin, shape->m_ShapeBounds->m_Ymin);
    EXPECT_EQ(stage.m_Ymax, shape->m_ShapeBounds->m_Ymax);
}

// A movie marked ActionScript 3 shows what PlaceObject tags place only through its
// code, which no one-resource movie holds: the movies keep the attributes without
// the mark, whether the tag read cleanly or is kept as it came (a reserved bit set).
TEST(StandaloneMovies, AttributesLoseTheActionScript3MarkOnly)
{
    for (const std::uint8_t flags : {0x08, 0x19, 0x11, 0x88}) {
        SCOPED_TRACE(static_cast<int>(flags));
        const Written out(movie({{SwfTag::FileAttributes, {flags, 0, 0, 0}}, shape3(1), place(1, 1), show_frame()}),
                          resource_kind::shapes);
        ASSERT_TRUE(out.ok);
        const auto file = out / "Shapes/Shape 1.swf";
        const std::string verdict = JudgeStandalone({file}).at(file.string());
        EXPECT_EQ(verdict.rfind("ok ", 0), 0u) << verdict;
        const Bytes written = ReadBytes(file);
        ASSERT_EQ(written[0], 'F');
        // The first tag after the 8-byte header, a 5-byte frame rectangle (widths of
        // 15 bits at most) and the rate and count.
        const std::size_t first = 8 + (5 + 4 * (written[8] >> 3) + 7) / 8 + 4;
        ASSERT_GT(written.size(), first + 6);
        EXPECT_EQ(written[first] | written[first + 1] << 8, SwfTag::FileAttributes << 6 | 4);
        EXPECT_EQ(written[first + 2], flags & ~0x08);
    }
}

// Every kind of the movies of ActionScript 3 compilers written as movies of their
// own: python3-yaswfp finds none marked ActionScript 3 (none holds code).
TEST(StandaloneMovies, ActionScript3MoviesGiveMoviesThatShowTheirResources)
{
    const char* const movies[] = {
        "swf-tags/DefineBitsLossless.swf", "swf-tags/DefineBitsJpeg3.swf", "swf-tags/DefineFont4.swf",
        "swf-tags/SymbolClass.swf",        "swf-tags/DefineSound.swf",     "swf-tags/PlaceObject4.swf",
        "swf-tags/DefineBitsLossless2.swf", "ruffle-avm1/define_font_glyph_table_overlap/test.swf",
    };
    TempDir dir;
    for (std::size_t i = 0; i < std::size(movies); ++i) {
        SCOPED_TRACE(movies[i]);
        RecordingInterface log;
        ASSERT_TRUE(Extract(ReadBytes(CorpusPath(movies[i])), AllIn(0), dir / std::to_string(i), log));
    }
    const auto passed = JudgeExtraction(dir.Path());
    for (const char* group : {"Images", "Shapes", "Fonts", "Frames"})
        EXPECT_GE(passed.count(group) ? passed.at(group) : 0, 2u) << group;
}

// A bitmap is shown by a rectangle of its size filled with it, with the id after the
// bitmap's; a DefineBits brings the movie's JPEG tables. A rectangle wider than one
// edge record reaches is drawn in several.
TEST(StandaloneMovies, BitmapsAreShownByARectangleOfTheirSize)
{
    {
        const Written out(ReadBytes(CorpusPath("swf-tags/DefineBits-JpegTables-MX.swf")), resource_kind::images);
        ASSERT_TRUE(out.ok);
        const auto files = FilesEndingIn(out.dir.Path(), ".swf");
        ASSERT_EQ(files.size(), 1u);
        const ReadMovie read = ReadFile(files[0]);
        auto codes = TagCodes(*read.swf);
        codes.erase(std::remove(codes.begin(), codes.end(), SwfTag::SetBackgroundColor), codes.end());
        EXPECT_EQ(codes, (std::vector<std::uint16_t>{SwfTag::JPEGTables, SwfTag::DefineBits, SwfTag::DefineShape,
                                                     SwfTag::PlaceObject, SwfTag::ShowFrame}));
    }
    const Written out(movie({lossless(1, 9, 5, 4000, 1, Bytes(4 * 4000, 0x80)), show_frame()}), resource_kind::images);
    ASSERT_TRUE(out.ok);
    const auto file = out / "Images/Image 9.swf";
    EXPECT_EQ(VerdictField(JudgeStandalone({file}).at(file.string()), "places"), 1);
    const ReadMovie read = ReadFile(file);
    const auto* shape = dyn_cast<const CShapeTag>(read.swf->m_Tags->GetTag(1));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_ShapeId, 10);
    EXPECT_EQ(shape->m_ShapeBounds->m_Xmax, 80000);
    EXPECT_EQ(read.swf->m_Header->m_FrameRect->m_Xmax, 80000);
    std::int64_t across = 0;
    const CShapeItem& records = *shape->m_ShapeWithStyle->m_ShapeRecords;
    for (int i = 0; i < records.GetSize(); ++i)
        if (auto* edge = dyn_cast<const CStraightedEdgeRecordItem>(records.GetItem(i)))
            across += edge->m_DeltaX > 0 ? edge->m_DeltaX : 0;
    EXPECT_EQ(across, 80000);
}

// An FLA document that cannot be saved is said with the conversion's reason, the
// system's among it; nothing is left under its name.
TEST(StandaloneMovies, ADocumentThatCannotBeSavedIsReported)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "Shapes/Shape 1.fla");
    RecordingInterface log;
    // The shape is the movie's only object: without it the movie was not extracted.
    EXPECT_FALSE(Extract(movie({shape3(1), show_frame()}), Codes({{resource_kind::shapes, 1}}), dir.Path(), log));
    ASSERT_EQ(log.warnings.size(), 3u);
    EXPECT_EQ(log.warnings[0], "Shapes/Shape 1 was not written: Cannot create \"Shape 1.fla\" file: Is a directory.");
    EXPECT_EQ(log.warnings[2], "None of the movie's objects could be written.");
    EXPECT_EQ(FilesBelow(dir.Path()), std::vector<std::string>{});
}

// The document of a lossless bitmap whose zlib check fails or is missing keeps its
// pixels as they inflate and says so, as the picture's file does, and so does every
// document that holds the bitmap (a shape filled with it, the frame that shows the
// shape); their movies, which keep the bytes as they came, say nothing.
TEST(StandaloneMovies, TheDocumentOfABitmapWhoseCheckFailsSaysSo)
{
    const Bytes argb = {0xFF, 1, 2, 3, 0xFF, 4, 5, 6, 0xFF, 7, 8, 9, 0xFF, 10, 11, 12};
    const auto lossless2 = [](const Bytes& zlib) {
        return TagRecord{36, BitWriter().u16(1).u8(5).u16(2).u16(2).bytes(zlib).done()};
    };
    struct Case {
        const char* name;
        TagRecord bitmap;
        std::string warning;
    };
    const Case cases[] = {
        {"a wrong zlib check", lossless2(zlib_failing_check(argb)),
         "Images/Image 1: the pixel data fails its zlib check; its pixels are written as they inflate, and some may "
         "be wrong."},
        {"no zlib check", lossless2(zlib_without_check(argb)),
         "Images/Image 1: the pixel data lacks its zlib check; its pixels are written as they inflate, unchecked."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        RecordingInterface flaLog, swfLog;
        const Bytes bytes = movie({c.bitmap, shape3(2, 1), place(2, 1), show_frame()});
        const auto in = [](int code) {
            return Codes({{resource_kind::images, code}, {resource_kind::shapes, code}, {resource_kind::frames, code}});
        };
        ASSERT_TRUE(Extract(bytes, in(1), dir / "fla", flaLog));
        EXPECT_EQ(FilesBelow(dir / "fla"),
                  (std::vector<std::string>{"Frames/Frame 0.fla", "Images/Image 1.fla", "Shapes/Shape 2.fla"}));
        const std::string note = c.warning.substr(c.warning.find(": ") + 2);
        EXPECT_EQ(flaLog.warnings, (std::vector<std::string>{c.warning, "Shapes/Shape 2 holds bitmap #1: " + note,
                                                             "Frames/Frame 0 holds bitmap #1: " + note}));
        ASSERT_TRUE(Extract(bytes, in(0), dir / "swf", swfLog));
        EXPECT_TRUE(swfLog.warnings.empty()) << swfLog.warnings.front();
    }
}

// The program makes each document of the movie the extraction would write as the
// resource's SWF file, in the group's folder under the resource's name; what it says
// of a failure is the reason, and a cancel it meets stops the job.
TEST(StandaloneMovies, TheProgramMakesTheDocumentOfTheResourcesMovie)
{
    const auto shape = movie({shape3(1), show_frame()});
    TempDir dir;
    RecordingInterface swfLog;
    ASSERT_TRUE(Extract(shape, Codes({{resource_kind::shapes, 0}}), dir / "swf", swfLog));
    const std::vector<std::uint16_t> written = TagCodes(*ReadFile(dir / "swf/Shapes/Shape 1.swf").swf);

    struct Handed {
        bool in_group_folder;
        std::string name;
        std::vector<std::uint16_t> tags;
    };
    struct Case {
        const char* what;
        std::function<bool(CInterface&)> answer;   // null: the program makes no documents
        bool extracted;
        std::string warning;
    };
    // A class file deep in its packages: the line that names it runs to some 1,500
    // characters, and is said whole.
    std::string deep;
    for (int level = 0; level < 150; ++level)
        deep += "package" + std::to_string(level) + "/";
    deep += "Class.as";
    const Case cases[] = {
        {"made", [](CInterface&) { return true; }, true, ""},
        {"refused with its reason",
         [](CInterface& reporter) {
             reporter.SendMessage("Working...");
             reporter.SendError("The disk is full.");
             reporter.SendError("Something else.");
             return false;
         },
         false, "Shapes/Shape 1 was not written: The disk is full."},
        {"refused naming a deep class file",
         [&deep](CInterface& reporter) {
             reporter.SendWarning("Cannot create \"%s\" file.", deep.c_str());
             return false;
         },
         false, "Shapes/Shape 1 was not written: Cannot create \"" + deep + "\" file."},
        {"refused without a reason", [](CInterface&) { return false; }, false,
         "Shapes/Shape 1 was not written: the movie cannot be converted."},
        {"not made here", nullptr, false, "Shapes/Shape 1 was not written: this program makes no documents."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir out;
        std::vector<Handed> handed;
        vexa::extractor::document_maker documents;
        if (c.answer)
            documents.make = [&](CSWF& movie, const std::string& folder, const std::string& name,
                                 CInterface& reporter) {
                // The folder is named as the extraction holds it open.
                std::error_code ec;
                handed.push_back({std::filesystem::equivalent(folder, out / "Shapes", ec), name, TagCodes(movie)});
                return c.answer(reporter);
            };
        RecordingInterface log;
        EXPECT_EQ(Extract(shape, Codes({{resource_kind::shapes, 1}}), out.Path(), log, documents), c.extracted);
        EXPECT_EQ(log.warnings.empty() ? "" : log.warnings[0], c.warning);
        EXPECT_TRUE(std::find(log.messages.begin(), log.messages.end(), "Working...") == log.messages.end())
            << "the making reports to no one";
        if (!c.answer)
            continue;
        ASSERT_EQ(handed.size(), 1u);
        EXPECT_TRUE(handed[0].in_group_folder);
        EXPECT_EQ(handed[0].name, "Shape 1.fla");
        EXPECT_EQ(handed[0].tags, written);
    }

    // The job's cancel, met while the document is made, ends the extraction.
    TempDir out;
    RecordingInterface log;
    vexa::extractor::document_maker documents;
    bool reached = false;
    documents.make = [&](CSWF&, const std::string&, const std::string&, CInterface& reporter) {
        log.stopAtPoll = log.polls + 1;
        reporter.SendWarning("Still working.");
        reached = true;
        return true;
    };
    EXPECT_FALSE(Extract(shape, Codes({{resource_kind::shapes, 1}}), out.Path(), log, documents));
    EXPECT_FALSE(reached) << "the making went on after the cancel";
}

// The movie handed to the maker is the one the extraction builds, never read back
// from bytes: written out it is, byte for byte, the resource's SWF file (tags kept as
// they came, frame count, stage, compression), and the fields the conversion reads
// lost the ActionScript 3 mark as the file's body did.
TEST(StandaloneMovies, TheMakerIsHandedTheMovieWrittenAsTheSwfFile)
{
    const char* const movies[] = {
        "ruffle-avm1/clone_sprite_types/test.swf", "ruffle-avm1/sound/test.swf",
        "swf-tags/DefineButtonCxformSound-MX.swf", "swf-tags/DefineMorphShape-MX.swf",
        "swf-tags/DefineText2-MX.swf",             "swf-tags/DefineBits-JpegTables-MX.swf",
        "swf-tags/SoundStreamHead2.swf",           "swf-tags/DefineFont4.swf",
        "swf-tags/PlaceObject4.swf",               "ruffle-avm1/define_font_glyph_table_overlap/test.swf",
    };
    TempDir dir;
    for (std::size_t i = 0; i < std::size(movies); ++i) {
        SCOPED_TRACE(movies[i]);
        const auto bytes = ReadBytes(CorpusPath(movies[i]));
        const auto swfRoot = dir / "swf" / std::to_string(i);
        const auto flaRoot = dir / "fla" / std::to_string(i);
        RecordingInterface swfLog, flaLog;
        ASSERT_TRUE(Extract(bytes, AllIn(0), swfRoot, swfLog));

        std::map<std::string, Bytes> handed;
        vexa::extractor::document_maker documents = ConvertedDocuments();
        documents.make = [&](CSWF& movie, const std::string& folder, const std::string& name, CInterface&) {
            // The folder is handed as the extraction holds it open: found by what it is.
            std::string place;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(flaRoot)) {
                std::error_code ec;
                if (entry.is_directory() && std::filesystem::equivalent(folder, entry.path(), ec))
                    place = std::filesystem::relative(entry.path(), flaRoot).generic_string();
            }
            EXPECT_NE(place, "") << folder;
            const auto* attributes =
                movie.m_Tags->GetSize() > 0 ? dyn_cast<const CFileAttributesTag>(movie.m_Tags->GetTag(0)) : nullptr;
            EXPECT_FALSE(attributes && attributes->IsActionScript3()) << name;
            EXPECT_EQ(movie.m_Tags->m_FrameCount, movie.m_Tags->CountShowFrames()) << name;
            CSWFStream written;
            EXPECT_TRUE(movie.WriteSWF(&written)) << name;
            handed[place + "/" + std::filesystem::path(name).replace_extension(".swf").string()] =
                Bytes(written.GetData(), written.GetData() + written.GetSize());
            return true;
        };
        ASSERT_TRUE(Extract(bytes, AllIn(1), flaRoot, flaLog, documents));

        const auto files = FilesEndingIn(swfRoot, ".swf");
        ASSERT_FALSE(files.empty());
        EXPECT_EQ(handed.size(), files.size());
        for (const auto& file : files) {
            const std::string relative = std::filesystem::relative(file, swfRoot).generic_string();
            const auto movie = handed.find(relative);
            ASSERT_NE(movie, handed.end()) << relative;
            EXPECT_TRUE(movie->second == ReadBytes(file)) << relative;
        }
    }
}

// A button's movie keeps the colour transform and the sounds that the movie adds to
// it: the sound's definition before the button, its DefineButtonCxform and
// DefineButtonSound after it.
TEST(StandaloneMovies, ButtonsKeepTheirSounds)
{
    const Written out(ReadBytes(CorpusPath("swf-tags/DefineButtonCxformSound-MX.swf")), resource_kind::buttons);
    ASSERT_TRUE(out.ok);
    const auto files = FilesEndingIn(out.dir.Path(), ".swf");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(TagCodes(*ReadFile(files[0]).swf),
              (std::vector<std::uint16_t>{SwfTag::SetBackgroundColor, SwfTag::DefineShape, SwfTag::DefineSound,
                                          SwfTag::DefineButton, SwfTag::DefineButtonCxform,
                                          SwfTag::DefineButtonSound, SwfTag::PlaceObject,
                                          SwfTag::ShowFrame}));
}

// Movies damaged at random places: whatever of them reads is written as movies of one
// resource or reported, without a crash (the sanitizer build watches memory), and
// every movie written reads back in the model.
TEST(StandaloneMovies, DamagedMoviesAreWrittenOrReported)
{
    TempDir dir;
    std::uint32_t seed = 37;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const char* const movies[] = {"ruffle-avm1/click_block/test.swf", "swf-tags/DefineButtonCxformSound-MX.swf",
                                  "swf-tags/DefineMorphShape-MX.swf", "swf-tags/DefineFont-MX.swf"};
    std::size_t written = 0;
    for (const char* name : movies) {
        const auto original = ReadBytes(CorpusPath(name));
        ASSERT_GT(original.size(), 21u) << name << " has no bytes past its header to damage";
        for (int round = 0; round < 20; ++round) {
            auto bytes = original;
            for (int k = 0; k < 1 + round % 4; ++k)
                bytes[21 + next() % (bytes.size() - 21)] ^= static_cast<std::uint8_t>(1 + next() % 255);
            RecordingInterface log;
            const auto out = dir / (std::to_string(round) + name);
            if (!Extract(bytes, AllIn(0), out, log)) {
                EXPECT_FALSE(log.warnings.empty()) << name << " round " << round;
                continue;
            }
            for (const auto& file : FilesEndingIn(out, ".swf")) {
                EXPECT_TRUE(ReadMovie(ReadBytes(file)).ok) << file;
                ++written;
            }
        }
    }
    EXPECT_GE(written, 100u);
}
