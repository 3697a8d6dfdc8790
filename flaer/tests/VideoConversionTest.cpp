#include "flaer/tests/MediaTestSupport.h"

#include "LowCore/core/ClassCast.h"
#include "flaer/migrators/VideoMigrator.h"
#include "flaer/model/RavuRizaSwf.h"
#include "testing/helpers/MediaJudge.h"
#include "testing/helpers/SwfTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace movie_builder;
using flaer_testing::ConvertMovie;
using flaer_testing::ReadFacts;
using media_judge::FlvTag;
using media_judge::FlvTags;
using testing_support::ReadBytes;
using testing_support::SourceDir;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// The marks of an FLV's video tags as the picture types they stand for: "I" for a key
// frame, "P" for the others.
std::vector<std::string> FrameTypes(const std::vector<FlvTag>& tags)
{
    std::vector<std::string> types;
    for (const FlvTag& t : tags)
        if (t.type == 9 && !t.body.empty())
            types.push_back(t.body[0] >> 4 == 1 ? "I" : "P");
    return types;
}

// The bytes of the FLV that the conversion builds in memory of stream 1 of a movie.
Bytes InMemoryFlv(const Bytes& movieBytes, double rate, std::string& why)
{
    testing_support::ReadMovie read(movieBytes);
    EXPECT_TRUE(read.ok);
    RavuRiza::CRavuRizaSwf model;
    model.Load(read.swf.get());
    auto* item = dyn_cast<RavuRiza::CVideoStreamLibItem>(model.m_Library->FindByID(1));
    EXPECT_NE(item, nullptr);
    return item ? Tavro::MakeFlv(*item, rate, why) : Bytes();
}

} // namespace

// A movie that ffmpeg wrote, with Sorenson H.263 video and MP3 stream sound: the video
// the document stores decodes to the very pictures ffmpeg decodes from the movie and
// marks as key frames the frames ffmpeg decodes as intra pictures; the stream sound
// decodes to the movie's samples; the video is placed where the movie places it.
TEST(VideoConversion, AnFfmpegMovieGivesItsPicturesAndSoundBack)
{
    TempDir dir;
    const auto movieFile =
        media_judge::FfmpegMovie(dir.Path(), "sorenson.swf", 10, {"-c:v", "flv1", "-g", "4", "-c:a", "libmp3lame"});
    auto conversion = ConvertMovie(ReadBytes(movieFile));
    EXPECT_TRUE(conversion->Warnings().empty()) << conversion->messages.All();
    const auto facts = ReadFacts(conversion->Document());
    EXPECT_EQ(facts.at("media.kinds"), "sound:1 video:1");
    EXPECT_EQ(facts.at("media.names"), "Mp3 stream sound |Video 0");
    EXPECT_EQ(facts.at("videos"), "Video 0@0");
    EXPECT_EQ(facts.at("sounds.page.0"), "0/3/1");

    const auto flv = flaer_testing::ExportMedia(conversion->Document(), "Video 0", dir / "video.flv");
    media_judge::ExpectGoodFlv(flv);
    const auto pictures = media_judge::PictureHashes(flv);
    EXPECT_EQ(pictures.size(), 10u);
    EXPECT_EQ(pictures, media_judge::PictureHashes(movieFile));
    const auto types = FrameTypes(FlvTags(ReadBytes(flv)));
    EXPECT_EQ(types, media_judge::PictureTypes(movieFile));
    EXPECT_EQ(types.at(4), "I");

    const auto mp3 = flaer_testing::ExportMedia(conversion->Document(), "Mp3 stream sound ", dir / "sound.mp3");
    media_judge::ExpectGoodMp3(mp3);
    EXPECT_EQ(media_judge::DecodedSamples(mp3), media_judge::DecodedSamples(movieFile));
}

// Screen video laid out as the file format lays it out in VideoFrame tags, made from
// the packets of an FLV that ffmpeg wrote: the stored video decodes to ffmpeg's
// pictures and marks the same key frames as ffmpeg's own FLV; its ten frames at the
// movie's ten a second last one second.
TEST(VideoConversion, ScreenVideoGivesItsPicturesBack)
{
    TempDir dir;
    const auto reference = media_judge::ScreenVideoReference(dir.Path());
    const std::vector<FlvTag> packets = media_judge::VideoTags(ReadBytes(reference));
    ASSERT_EQ(packets.size(), 10u);
    std::vector<TagRecord> tags = {define_video(1, 10, 160, 120, 3), place2(1, 1)};
    for (const TagRecord& tag : video_frames(1, media_judge::PacketData(packets)))
        tags.push_back(tag);
    auto conversion = ConvertMovie(movie_at(10 * 256, tags));
    EXPECT_TRUE(conversion->Warnings().empty()) << conversion->messages.All();
    EXPECT_EQ(ReadFacts(conversion->Document()).at("media.sizes"), "160x120");
    const std::string items = flaer_testing::RunJudge(SourceDir() / "testing/fla_media.py", {conversion->Document().string()});
    EXPECT_NE(items.find("[Video 1] codec=3 duration=1 size=160x120"), std::string::npos) << items;
    const auto flv = flaer_testing::ExportMedia(conversion->Document(), "Video 1", dir / "video.flv");
    EXPECT_EQ(media_judge::PictureHashes(flv), media_judge::PictureHashes(reference));
    EXPECT_EQ(FrameTypes(FlvTags(ReadBytes(flv))), FrameTypes(packets));
    EXPECT_NE(FrameTypes(packets)[1], FrameTypes(packets)[0]);
}

// The FLV made in memory: the stream's own codec in every tag with each frame's own
// type, the crop byte before VP6 data, timestamps from the movie's frame rate (12 a
// second when it has none); a frame larger than a tag holds refuses the whole video.
TEST(VideoConversion, TheInMemoryFlvCarriesCodecTypesAndTimes)
{
    std::string why;
    Bytes flv = InMemoryFlv(movie({define_video(1, 3, 128, 96, 2), video_frame(1, 0, h263(0)),
                                   video_frame(1, 1, h263(1)), video_frame(1, 2, h263(2))}),
                            25.0, why);
    auto tags = FlvTags(flv);
    ASSERT_EQ(tags.size(), 3u);
    const std::uint8_t headers[] = {0x12, 0x22, 0x32};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tags[i].body[0], headers[i]) << i;
        EXPECT_EQ(tags[i].timestamp, 40 * i);
        EXPECT_EQ(Bytes(tags[i].body.begin() + 1, tags[i].body.end()), h263(static_cast<int>(i)));
    }
    // A VP6 key frame of 8 x 6 macroblocks for a 120 x 90 picture: crop 8 and 6.
    const Bytes vp6 = {0x00, 0x02, 0x06, 0x08, 0x06, 0x08, 0xAA};
    flv = InMemoryFlv(movie({define_video(1, 2, 120, 90, 4), video_frame(1, 0, vp6), video_frame(1, 1, {0x80, 1})}),
                      0.0, why);
    tags = FlvTags(flv);
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(Bytes(tags[0].body.begin(), tags[0].body.begin() + 2), (Bytes{0x14, 0x86}));
    EXPECT_EQ(Bytes(tags[1].body.begin(), tags[1].body.begin() + 2), (Bytes{0x24, 0x86}));
    EXPECT_EQ(tags[1].timestamp, 83u);

    // The largest data a tag holds is 16 MiB less its header byte.
    Bytes big(0xFFFFFE, 0);
    EXPECT_EQ(FlvTags(InMemoryFlv(movie({define_video(1, 1, 128, 96, 2), video_frame(1, 0, big)}), 12.0, why)).size(),
              1u);
    big.push_back(0);
    why.clear();
    const Bytes movieBytes = movie({define_video(1, 2, 128, 96, 2), video_frame(1, 0, h263(0)), video_frame(1, 1, big),
                                    place2(1, 1), show_frame()});
    EXPECT_TRUE(InMemoryFlv(movieBytes, 12.0, why).empty());
    EXPECT_EQ(why, "frame 1 is larger than an FLV tag holds");
    auto conversion = ConvertMovie(movieBytes);
    EXPECT_EQ(conversion->Warnings(),
              std::vector<std::string>{"Video #1 is left out: frame 1 is larger than an FLV tag holds."});
    const auto facts = ReadFacts(conversion->Document());
    EXPECT_EQ(facts.count("media.kinds"), 0u);
    EXPECT_EQ(facts.count("videos"), 0u);
}

// The corpus movies with embedded video: each stream with frames is stored so that
// flvmeta accepts it and ffprobe decodes every frame at the stream's size.
TEST(VideoConversion, CorpusVideosBecomeItems)
{
    const auto movies = flaer_testing::CorpusMoviesWith({60});
    EXPECT_GE(movies.size(), 3u);
    std::size_t decoded = 0;
    for (const fs::path& path : movies) {
        SCOPED_TRACE(path.string());
        auto conversion = ConvertMovie(ReadBytes(path));
        for (const std::string& warning : conversion->Warnings())
            EXPECT_TRUE(warning.find("Video") == std::string::npos || warning.find("has no frames") != std::string::npos)
                << warning;
        auto facts = ReadFacts(conversion->Document());
        EXPECT_NE(facts["media.kinds"].find("video:"), std::string::npos);
        const std::string out =
            flaer_testing::RunJudge(SourceDir() / "testing/fla_media.py", {conversion->Document().string()});
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t open = line.find('['), close = line.find(']');
            // A video without frames has no pictures to look at.
            if (line.find("\tvideo ") == std::string::npos || line.find("duration=0 ") != std::string::npos)
                continue;
            const auto flv = flaer_testing::ExportMedia(conversion->Document(), line.substr(open + 1, close - open - 1),
                                      conversion->dir / "video.flv");
            media_judge::ExpectGoodFlv(flv);
            const std::string size = line.substr(line.find("size=") + 5);
            EXPECT_EQ(media_judge::ProbeField(flv, "v", "width") + "x" + media_judge::ProbeField(flv, "v", "height"), size);
            EXPECT_EQ(media_judge::PictureHashes(flv).size(), FrameTypes(FlvTags(ReadBytes(flv))).size());
            ++decoded;
        }
    }
    EXPECT_GE(decoded, 1u);
}

// The placeholder an ActionScript movie shows a NetStream in has no frames of its own:
// its item keeps the codec and the picture size the movie declares (160 x 120 here, as
// the authoring tool keeps it), no frames and no time, and the log says so.
TEST(VideoConversion, AVideoWithoutFramesKeepsItsDeclaredSize)
{
    auto conversion = ConvertMovie(ReadBytes(testing_support::CorpusPath("ruffle-avm1/netstream_play_flv_screen/test.swf")));
    EXPECT_EQ(conversion->Warnings(),
              std::vector<std::string>{"Video #4 has no frames in the movie: its item is 160x120 and shows nothing."});
    const std::string out =
        flaer_testing::RunJudge(SourceDir() / "testing/fla_media.py", {conversion->Document().string()});
    EXPECT_NE(out.find("\tvideo Media 2 #1 [Video 4] codec=0 duration=0 size=160x120"), std::string::npos) << out;
}
