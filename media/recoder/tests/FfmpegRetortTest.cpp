#include "media/recoder/FfmpegRetort.h"
#include "media/recoder/tests/RetortFixtures.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace retort_test;
using testing_support::TempDir;

namespace {

struct SourceCase {
    const char* size;
    const char* rate;
    int pictures; // in two seconds
};

std::string Size(const SourceCase& c) { return c.size; }
std::string Width(const SourceCase& c) { return Size(c).substr(0, Size(c).find('x')); }
std::string Height(const SourceCase& c) { return Size(c).substr(Size(c).find('x') + 1); }

} // namespace

// Sorenson and H.264 pictures decode to YUV 4:2:0 already, so the uncompressed AVI must hold
// exactly the pictures a decoder gets from the FLV, at the FLV's own rate.
TEST(FfmpegRetort, AviHoldsTheDecodedPicturesExactly)
{
    if (!RequireJudges())
        return;
    struct LosslessCase {
        SourceCase source;
        const char* codec;
        std::vector<std::string> options;
    };
    // H.264 with B-frames holds pictures back in the decoder until it is drained.
    const LosslessCase cases[] = {{{"176x144", "25", 50}, "flv", {}},
                                  {{"161x121", "25", 50}, "flv", {}},
                                  {{"160x120", "12", 24}, "flv", {}},
                                  {{"176x144", "25", 50}, "libx264", {"-bf", "3"}}};
    for (const auto& [c, codec, options] : cases) {
        SCOPED_TRACE(std::string(c.size) + " at " + c.rate + " in " + codec);
        TempDir dir;
        const auto flv = MakeFlv(dir.Path(), "in.flv", TestPictures(c.size, c.rate, 2), codec, options);
        const auto avi = dir / "out.avi";
        ASSERT_EQ(Recode(flv, avi, "avi"), 1);

        const auto probed = ProbeVideo(avi);
        EXPECT_EQ(probed.at("codec_name"), "rawvideo");
        EXPECT_EQ(probed.at("pix_fmt"), "yuv420p");
        EXPECT_EQ(probed.at("width"), Width(c));
        EXPECT_EQ(probed.at("height"), Height(c));
        EXPECT_EQ(probed.at("r_frame_rate"), std::string(c.rate) + "/1");

        const auto expected = FrameHashes(flv, {"-pix_fmt", "yuv420p"});
        EXPECT_EQ(expected.size(), static_cast<size_t>(c.pictures));
        EXPECT_EQ(FrameHashes(avi), expected);
    }
}

// The last pictures stay in the encoder until it is drained; every one must reach the file.
TEST(FfmpegRetort, Mpeg1StreamKeepsEveryPicture)
{
    if (!RequireJudges())
        return;
    const SourceCase cases[] = {{"176x144", "25", 50}, {"161x121", "25", 50}, {"320x240", "24", 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " at " + c.rate);
        TempDir dir;
        const auto flv = MakeFlv(dir.Path(), "in.flv", TestPictures(c.size, c.rate, 2), "flv", {"-q:v", "2"});
        const auto mpg = dir / "out.mpg";
        ASSERT_EQ(Recode(flv, mpg, "mpeg1video"), 1);

        const auto probed = ProbeVideo(mpg);
        EXPECT_EQ(probed.at("codec_name"), "mpeg1video");
        EXPECT_EQ(probed.at("width"), Width(c));
        EXPECT_EQ(probed.at("height"), Height(c));
        EXPECT_EQ(probed.at("r_frame_rate"), std::string(c.rate) + "/1");
        EXPECT_EQ(probed.at("nb_read_frames"), std::to_string(c.pictures));
        EXPECT_GT(Psnr(mpg, flv), 30.0);
    }
}

// MPEG-1 has no 12 pictures per second: the stream runs at the nearest legal rate, each
// picture shown as long as the movie shows it.
TEST(FfmpegRetort, Mpeg1AtTheNearestLegalRateKeepsTheMovieTiming)
{
    if (!RequireJudges())
        return;
    TempDir dir;
    const auto flv = MakeFlv(dir.Path(), "in.flv", TestPictures("160x120", "12", 2), "flv", {"-q:v", "2"});
    const auto mpg = dir / "out.mpg";
    ASSERT_EQ(Recode(flv, mpg, "mpeg1video"), 1);
    const auto probed = ProbeVideo(mpg);
    EXPECT_EQ(probed.at("r_frame_rate"), "24000/1001");
    // The last of 24 pictures starts at 1.917 s, slot 46 at 23.976 per second.
    EXPECT_EQ(probed.at("nb_read_frames"), "47");
    EXPECT_GT(Psnr(mpg, flv), 30.0);
}

// A pause in the movie's video stays a pause: the AVI leaves the slots empty, the bare MPEG-1
// stream, which has no time stamps, shows the last picture again.
TEST(FfmpegRetort, GapInTheTimingIsKept)
{
    if (!RequireJudges())
        return;
    TempDir dir;
    const auto flv = MakeFlv(dir.Path(), "in.flv", TestPictures("160x120", "25", 2), "flv",
                             {"-q:v", "2", "-vf", "setpts=PTS+if(gte(N\\,25)\\,2/TB\\,0)", "-fps_mode", "passthrough"});
    const auto avi = dir / "out.avi";
    ASSERT_EQ(Recode(flv, avi, "avi"), 1);
    // framemd5 lists each picture with its time: the second half must still start at 3 s.
    EXPECT_EQ(FrameHashes(avi), FrameHashes(flv, {"-pix_fmt", "yuv420p"}));

    const auto mpg = dir / "out.mpg";
    ASSERT_EQ(Recode(flv, mpg, "mpeg1video"), 1);
    // 25 pictures, 50 slots of pause, 25 pictures: the last starts at 3.96 s, slot 99.
    EXPECT_EQ(ProbeVideo(mpg).at("nb_read_frames"), "100");
    EXPECT_GT(Psnr(mpg, flv), 30.0);
}

// Screen video decodes to BGR24, which neither encoder takes: the pictures are converted.
TEST(FfmpegRetort, ScreenVideoIsConvertedForTheEncoder)
{
    if (!RequireJudges())
        return;
    struct ScreenCase {
        SourceCase source;
        const char* format;
        const char* frames;
        double minPsnr;
    };
    // At 10 per second the MPEG-1 stream runs at 23.976: the last picture starts in slot 46.
    const ScreenCase cases[] = {{{"161x121", "25", 50}, "avi", "50", 45.0},
                                {{"161x121", "25", 50}, "mpeg1video", "50", 30.0},
                                {{"320x240", "10", 20}, "avi", "20", 45.0},
                                {{"320x240", "10", 20}, "mpeg1video", "47", 30.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source.size) + " at " + c.source.rate + " to " + c.format);
        TempDir dir;
        const auto flv = MakeFlv(dir.Path(), "in.flv", TestPictures(c.source.size, c.source.rate, 2), "flashsv");
        const auto out = dir / "out";
        ASSERT_EQ(Recode(flv, out, c.format), 1);
        const auto probed = ProbeVideo(out);
        EXPECT_EQ(probed.at("pix_fmt"), "yuv420p");
        EXPECT_EQ(probed.at("width"), Width(c.source));
        EXPECT_EQ(probed.at("height"), Height(c.source));
        EXPECT_EQ(probed.at("nb_read_frames"), c.frames);
        EXPECT_GT(Psnr(out, flv), c.minPsnr);
    }
}

// Only names starting with 'a' or 'm' choose the codec; other muxers use their own default.
TEST(FfmpegRetort, MuxerNameChoosesTheCodec)
{
    if (!RequireJudges())
        return;
    TempDir dir;
    const auto flv = MakeFlv(dir.Path(), "in.flv", TestPictures("176x144", "25", 1), "flv");
    const std::pair<const char*, const char*> cases[] = {
        {"avi", "rawvideo"}, {"asf", "rawvideo"}, {"mpeg1video", "mpeg1video"},
        {"matroska", "mpeg1video"}, {"flv", "flv1"}, {"nut", "mpeg4"},
        // The H.264 encoder looks ahead: its pictures come out only when it is drained.
        {"h264", "h264"}};
    for (const auto& [format, codec] : cases) {
        SCOPED_TRACE(format);
        const auto out = dir / (std::string("out.") + format);
        ASSERT_EQ(Recode(flv, out, format), 1);
        const auto probed = ProbeVideo(out);
        EXPECT_EQ(probed.at("codec_name"), codec);
        EXPECT_EQ(probed.at("nb_read_frames"), "25");
    }
}

// The sound of the movie is not carried over; its packets only pass by.
TEST(FfmpegRetort, SoundIsLeftOut)
{
    if (!RequireJudges())
        return;
    TempDir dir;
    const auto flv = dir / "in.flv";
    ASSERT_TRUE(MakeMedia({"-f", "lavfi", "-i", TestPictures("176x144", "25", 2), "-f", "lavfi", "-i",
                           "sine=frequency=440:sample_rate=22050:duration=2", "-c:v", "flv", "-c:a",
                           "adpcm_swf", "-f", "flv", flv.string()}));
    ASSERT_EQ(StreamCount(flv), 2);
    const auto avi = dir / "out.avi";
    ASSERT_EQ(Recode(flv, avi, "avi"), 1);
    EXPECT_EQ(StreamCount(avi), 1);
    EXPECT_EQ(FrameHashes(avi), FrameHashes(flv, {"-pix_fmt", "yuv420p"}));
}

// Each call has its own contexts; the one-time set-up is shared.
TEST(FfmpegRetort, RecodingsOnTwoThreadsDoNotInterfere)
{
    if (!RequireJudges())
        return;
    TempDir dir;
    const auto flv = MakeFlv(dir.Path(), "in.flv", TestPictures("176x144", "25", 2), "flv");
    int results[2] = {0, 0};
    std::thread first([&] { results[0] = Recode(flv, dir / "one.avi", "avi"); });
    std::thread second([&] { results[1] = Recode(flv, dir / "two.mpg", "mpeg1video"); });
    first.join();
    second.join();
    EXPECT_EQ(results[0], 1);
    EXPECT_EQ(results[1], 1);
    EXPECT_EQ(FrameHashes(dir / "one.avi"), FrameHashes(flv, {"-pix_fmt", "yuv420p"}));
    EXPECT_EQ(ProbeVideo(dir / "two.mpg").at("nb_read_frames"), "50");
}

// The muxer context keeps the whole URL, however long; the file is written under it.
TEST(FfmpegRetort, LongOutputPath)
{
    if (!RequireJudges())
        return;
    TempDir dir;
    const auto flv = MakeFlv(dir.Path(), "in.flv", TestPictures("176x144", "25", 1), "flv");
    fs::path folder = dir.Path();
    while (folder.string().size() < 1900)
        folder /= std::string(200, 'd');
    fs::create_directories(folder);
    const auto avi = folder / (std::string(100, 'n') + ".avi");
    ASSERT_GT(avi.string().size(), 2000u);
    ASSERT_EQ(Recode(flv, avi, "avi"), 1);
    EXPECT_EQ(ProbeVideo(avi).at("nb_read_frames"), "25");
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{avi.filename().string()});
}

TEST(FfmpegRetort, ReplacesAnEarlierFile)
{
    if (!RequireJudges())
        return;
    TempDir dir;
    const auto flv = MakeFlv(dir.Path(), "in.flv", TestPictures("176x144", "25", 1), "flv");
    const auto avi = dir / "out.avi";
    testing_support::WriteBytes(avi, {'o', 'l', 'd'});
    ASSERT_EQ(Recode(flv, avi, "avi"), 1);
    EXPECT_EQ(ProbeVideo(avi).at("codec_name"), "rawvideo");
    EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"in.flv", "out.avi"}));
}
