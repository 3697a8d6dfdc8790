#include "ExtractSupport.h"
#include "MediaJudge.h"
#include "MovieBuilder.h"
#include "StandaloneJudge.h"

#include "SwfTestSupport.h"
#include "TestSupport.h"

#include "display/DisplayList.h"
#include "movie/SWF.h"
#include "text/Texts.h"

#include <gtest/gtest.h>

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
std::vector<std::uint16_t> Codes(const CSWF& swf)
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
    TempDir dir;
    for (std::size_t i = 0; i < std::size(movies); ++i) {
        SCOPED_TRACE(movies[i]);
        const auto bytes = ReadBytes(CorpusPath(movies[i]));
        const std::string id = std::to_string(i);
        RecordingInterface swfLog, flaLog;
        ASSERT_TRUE(Extract(bytes, AllIn(0), dir / "swf" / id, swfLog));
        ASSERT_TRUE(Extract(bytes, AllIn(1), dir / "fla" / id, flaLog));
        EXPECT_EQ(swfLog.warnings, std::vector<std::string>{});
        EXPECT_EQ(flaLog.warnings, std::vector<std::string>{});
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
