#include "testing/helpers/MediaJudge.h"
#include "vexa/tests/ExtractSupport.h"
#include "vexa/tests/MovieBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>

using namespace movie_builder;
using media_judge::FlvTag;
using media_judge::FlvTags;
using testing_support::ReadBytes;
using testing_support::TempDir;
using vexa::tree::resource_kind;

namespace {

// The one file of a folder with the extension.
std::filesystem::path OnlyFile(const std::filesystem::path& folder, const std::string& extension)
{
    std::vector<std::filesystem::path> found;
    for (const std::string& f : FilesBelow(folder))
        if (std::filesystem::path(f).extension() == extension)
            found.push_back(folder / f);
    EXPECT_EQ(found.size(), 1u) << extension;
    return found.empty() ? folder : found.front();
}

// Points the system's temporary folder elsewhere while it lives.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::filesystem::path& folder)
    {
        if (const char* old = std::getenv("TMPDIR"))
            m_old = old;
        std::filesystem::create_directories(folder);
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolder()
    {
        if (m_old)
            setenv("TMPDIR", m_old->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> m_old;
};

const auto kFlv = Codes({{resource_kind::video, 4}});

std::vector<FlvTag> ExtractedTags(const Bytes& movieBytes, RecordingInterface& log, const TempDir& dir)
{
    EXPECT_TRUE(Extract(movieBytes, kFlv, dir.Path(), log));
    return FlvTags(ReadBytes(dir / "Videos/Video 1.flv"));
}

std::vector<std::uint32_t> Timestamps(const std::vector<FlvTag>& tags)
{
    std::vector<std::uint32_t> out;
    for (const FlvTag& t : tags)
        out.push_back(t.timestamp);
    return out;
}

} // namespace

// A movie that ffmpeg wrote, with Sorenson H.263 video and MP3 stream sound: the
// FLV passes flvmeta, decodes to the very pictures ffmpeg decodes from the movie and
// marks as key frames the frames ffmpeg decodes as intra pictures; the stream sound
// decodes to the movie's samples.
TEST(VideoFiles, AnFfmpegMovieGivesItsPicturesBack)
{
    TempDir dir;
    const auto movieFile =
        media_judge::FfmpegMovie(dir.Path(), "sorenson.swf", 10, {"-c:v", "flv1", "-g", "4", "-c:a", "libmp3lame"});
    RecordingInterface log;
    const auto out = dir / "out";
    ASSERT_TRUE(Extract(ReadBytes(movieFile), Codes({{resource_kind::video, 4}, {resource_kind::sounds, 2}}), out, log));
    EXPECT_TRUE(log.warnings.empty()) << log.warnings.front();
    const auto flv = OnlyFile(out, ".flv");
    media_judge::ExpectGoodFlv(flv);
    const auto pictures = media_judge::PictureHashes(flv);
    EXPECT_EQ(pictures.size(), 10u);
    EXPECT_EQ(pictures, media_judge::PictureHashes(movieFile));

    const auto tags = FlvTags(ReadBytes(flv));
    ASSERT_EQ(tags.size(), 10u);
    EXPECT_EQ(Timestamps(tags), (std::vector<std::uint32_t>{0, 100, 200, 300, 400, 500, 600, 700, 800, 900}));
    std::vector<std::string> marked;
    for (const FlvTag& t : tags)
        marked.push_back(t.body[0] == 0x12 ? "I" : t.body[0] == 0x22 ? "P" : "?");
    EXPECT_EQ(marked, media_judge::PictureTypes(movieFile));
    EXPECT_EQ(marked[4], "I");

    const auto mp3 = OnlyFile(out, ".mp3");
    media_judge::ExpectGoodMp3(mp3);
    EXPECT_EQ(media_judge::DecodedSamples(mp3), media_judge::DecodedSamples(movieFile));
}

// Screen video laid out as the file format lays it out in VideoFrame tags, made from
// the packets of an FLV that ffmpeg wrote: the extracted FLV decodes to ffmpeg's
// pictures and marks the same frames as key frames as ffmpeg's own FLV does.
TEST(VideoFiles, ScreenVideoGivesItsPicturesBack)
{
    TempDir dir;
    const auto reference = media_judge::ScreenVideoReference(dir.Path());
    const std::vector<FlvTag> packets = media_judge::VideoTags(ReadBytes(reference));
    ASSERT_EQ(packets.size(), 10u);
    std::vector<TagRecord> tags = {define_video(1, 10, 160, 120, 3)};
    for (const TagRecord& tag : video_frames(1, media_judge::PacketData(packets)))
        tags.push_back(tag);
    RecordingInterface log;
    const auto extracted = ExtractedTags(movie_at(10 * 256, tags), log, dir);
    EXPECT_TRUE(log.warnings.empty());
    ASSERT_EQ(extracted.size(), packets.size());
    for (std::size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(extracted[i].body, packets[i].body) << i;
        EXPECT_EQ(extracted[i].timestamp, packets[i].timestamp) << i;
    }
    EXPECT_NE(packets[1].body[0], packets[0].body[0]);
    const auto flv = dir / "Videos/Video 1.flv";
    media_judge::ExpectGoodFlv(flv);
    EXPECT_EQ(media_judge::PictureHashes(flv), media_judge::PictureHashes(reference));
}

namespace {

// The pictures ffmpeg decodes from a file's video, in `format`, as their hashes.
std::vector<std::string> Pictures(const std::filesystem::path& file, const std::string& format)
{
    const Bytes out = media_judge::Ffmpeg({"-i", file.string(), "-map", "0:v:0", "-pix_fmt", format, "-sws_flags",
                                           "bicubic", "-f", "framemd5", "-"});
    std::vector<std::string> hashes;
    std::istringstream lines(std::string(out.begin(), out.end()));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#')
            hashes.push_back(line.substr(line.rfind(',') + 1));
    return hashes;
}

// The grey levels of each picture ffmpeg decodes from a 160 x 120 video.
std::vector<Bytes> GreyPictures(const std::filesystem::path& file)
{
    const Bytes out = media_judge::Ffmpeg({"-i", file.string(), "-map", "0:v:0", "-pix_fmt", "gray", "-f", "rawvideo", "-"});
    constexpr std::size_t size = 160 * 120;
    std::vector<Bytes> pictures;
    for (std::size_t at = 0; at + size <= out.size(); at += size)
        pictures.emplace_back(out.begin() + static_cast<long>(at), out.begin() + static_cast<long>(at + size));
    return pictures;
}

// How far two pictures lie apart: the mean difference of their grey levels.
double Distance(const Bytes& a, const Bytes& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += std::abs(int{a[i]} - int{b[i]});
    return a.empty() ? 0 : sum / static_cast<double>(a.size());
}

// What ffmpeg says decoding a file's video, which is nothing for a file it reads well.
std::string DecoderComplaints(const std::filesystem::path& file)
{
    const auto run = testing_support::RunCommand(
        {"ffmpeg", "-nostdin", "-v", "error", "-i", file.string(), "-map", "0:v:0", "-f", "null", "-"});
    return run.status == 0 ? run.err : "status " + std::to_string(run.status) + ": " + run.err;
}

// A movie of screen video 2 made from the packets of ffmpeg's FLV, and the FLV.
struct ScreenVideo2 {
    TempDir dir;
    std::filesystem::path reference;
    std::vector<FlvTag> packets;
    Bytes movie;

    ScreenVideo2()
    {
        reference = media_judge::ScreenVideo2Reference(dir.Path());
        packets = media_judge::VideoTags(ReadBytes(reference));
        std::vector<TagRecord> tags = {define_video(1, static_cast<std::uint16_t>(packets.size()), 160, 120, 6)};
        for (const TagRecord& tag : video_frames(1, media_judge::PacketData(packets)))
            tags.push_back(tag);
        movie = movie_at(10 * 256, tags);
    }
};

} // namespace

// Screen video 2 whose every block changes in every frame: an inter frame codes each
// block against the frame before, which only the format byte of its blocks tells. The
// FLV marks as key frames the frames ffmpeg's own FLV marks, and decodes, frame by
// frame and without a complaint, to the pictures of ffmpeg's; the AVI holds those
// pictures, each once; the document marks the same key frames.
TEST(VideoFiles, ScreenVideo2InterFramesStayInterFrames)
{
    const ScreenVideo2 source;
    ASSERT_EQ(source.packets.size(), 10u);
    std::vector<std::string> types;
    for (const FlvTag& t : source.packets)
        types.push_back(t.body[0] == 0x16 ? "key" : t.body[0] == 0x26 ? "inter" : "?");
    ASSERT_EQ(types, (std::vector<std::string>{"key", "inter", "inter", "inter", "key", "inter", "inter", "inter", "key",
                                               "inter"}));

    RecordingInterface log;
    const auto out = source.dir / "out";
    ASSERT_TRUE(Extract(source.movie, Codes({{resource_kind::video, 4}}), out / "flv", log));
    ASSERT_TRUE(Extract(source.movie, Codes({{resource_kind::video, 2}}), out / "avi", log));
    ASSERT_TRUE(Extract(source.movie, Codes({{resource_kind::video, 1}}), out / "fla", log));
    EXPECT_EQ(log.warnings, std::vector<std::string>{});
    const auto flv = out / "flv/Videos/Video 1.flv";
    const auto extracted = FlvTags(ReadBytes(flv));
    ASSERT_EQ(extracted.size(), source.packets.size());
    for (std::size_t i = 0; i < extracted.size(); ++i) {
        ASSERT_FALSE(extracted[i].body.empty());
        EXPECT_EQ(extracted[i].body[0], source.packets[i].body[0]) << "the header byte of frame " << i;
        EXPECT_TRUE(extracted[i].body == source.packets[i].body) << "the data of frame " << i;
    }
    EXPECT_EQ(DecoderComplaints(flv), "");
    const auto pictures = Pictures(source.reference, "bgr24");
    EXPECT_EQ(Pictures(flv, "bgr24"), pictures);
    EXPECT_EQ(std::set<std::string>(pictures.begin(), pictures.end()).size(), 10u);

    // fla_media.py gives the document's video as an FLV, its frame types from the
    // document's frame index.
    const auto stored = out / "stored.flv";
    const auto judged = testing_support::RunCommand({testing_support::SystemPython(),
                                                     (testing_support::SourceDir() / "testing/fla_media.py").string(),
                                                     "--export", (out / "fla/Videos/Video 1.fla").string(), "Video 1",
                                                     stored.string()});
    ASSERT_EQ(judged.status, 0) << judged.err;
    std::vector<std::string> storedTypes;
    for (const FlvTag& t : media_judge::VideoTags(ReadBytes(stored)))
        storedTypes.push_back(t.body[0] >> 4 == 1 ? "key" : "inter");
    EXPECT_EQ(storedTypes, types);
    EXPECT_EQ(Pictures(stored, "bgr24"), pictures);

    // Colour made YUV 4:2:0 changes a little: each picture of the AVI lies nearest to
    // the source's picture of its own number, and near it.
    const auto avi = out / "avi/Videos/Video 1.avi";
    EXPECT_EQ(DecoderComplaints(avi), "");
    const auto recoded = GreyPictures(avi);
    const auto original = GreyPictures(source.reference);
    ASSERT_EQ(recoded.size(), 10u);
    ASSERT_EQ(original.size(), 10u);
    for (std::size_t i = 0; i < recoded.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(Distance(recoded[i], original[i]), 2.0);
        for (std::size_t k = 0; k < original.size(); ++k)
            if (k != i) {
                EXPECT_LT(Distance(recoded[i], original[i]), Distance(recoded[i], original[k])) << k;
            }
    }
}

// Through the recoder the video becomes uncompressed AVI, whose pictures are the
// decoded pictures of the movie, or MPEG-1 video; both hold every frame at the
// stream's size, and the temporary FLV does not stay behind.
TEST(VideoFiles, RecodedFilesHoldEveryFrame)
{
    TempDir dir;
    const auto movieFile = media_judge::FfmpegMovie(dir.Path(), "movie.swf", 25, {"-c:v", "flv1"});
    const auto temporary = dir / "temporary";
    const TemporaryFolder redirected(temporary);
    struct Case {
        int code;
        const char* extension;
        const char* codec;
    };
    const Case cases[] = {{2, ".avi", "rawvideo"}, {3, ".mpg", "mpeg1video"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        RecordingInterface log;
        const auto out = dir / ("out" + std::to_string(c.code));
        ASSERT_TRUE(Extract(ReadBytes(movieFile), Codes({{resource_kind::video, c.code}}), out, log));
        EXPECT_TRUE(log.warnings.empty()) << log.warnings.front();
        EXPECT_EQ(FilesBelow(out).size(), 1u);
        const auto file = OnlyFile(out, c.extension);
        EXPECT_EQ(media_judge::ProbeField(file, "v", "codec_name"), c.codec);
        EXPECT_EQ(media_judge::ProbeField(file, "v", "width"), "64");
        EXPECT_EQ(media_judge::ProbeField(file, "v", "height"), "48");
        EXPECT_EQ(media_judge::ProbeField(file, "v", "nb_read_frames", true), "25");
        if (c.code == 2) {
            EXPECT_EQ(media_judge::PictureHashes(file), media_judge::PictureHashes(movieFile));
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(temporary));
}

// Time stamps count the frames of the timeline between two video frames, one frame
// between frames of different timelines, and keep their eighth bit above 24 bits.
TEST(VideoFiles, TimestampsFollowTheTimelines)
{
    const TagRecord video = define_video(1, 8, 128, 96, 2);
    auto frame = [](int n) { return video_frame(1, static_cast<std::uint16_t>(n), h263(0)); };
    struct Case {
        const char* name;
        std::uint16_t rate;
        std::vector<TagRecord> tags;
        std::vector<std::uint32_t> stamps;
    };
    std::vector<TagRecord> gaps = {video, frame(0), show_frame(), frame(1), show_frame(), frame(2), show_frame(),
                                   show_frame(), show_frame(), frame(3), show_frame()};
    std::vector<TagRecord> sprite = {video, define_sprite(2, {frame(0), show_frame(), frame(1), show_frame()}), frame(2),
                                     show_frame(), frame(3), show_frame()};
    std::vector<TagRecord> far = {video, frame(0)};
    for (int i = 0; i < 100; ++i)
        far.push_back(show_frame());
    far.push_back(frame(1));
    far.push_back(show_frame());
    const Case cases[] = {
        {"12 per second with gaps", 12 * 256, gaps, {0, 83, 166, 416}},
        {"a sprite, then the main movie", 12 * 256, sprite, {0, 83, 166, 250}},
        {"one frame in 256 seconds", 1, far, {0, 25600000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        RecordingInterface log;
        const auto tags = ExtractedTags(movie_at(c.rate, c.tags), log, dir);
        EXPECT_EQ(Timestamps(tags), c.stamps);
        EXPECT_TRUE(log.warnings.empty());
    }
}

// A frame rate of 0 times the video at 12 frames per second, and says so.
TEST(VideoFiles, AFrameRateOfZeroUsesTwelveWithAWarning)
{
    TempDir dir;
    RecordingInterface log;
    const auto tags = ExtractedTags(
        movie_at(0, {define_video(1, 2, 128, 96, 2), video_frame(1, 0, h263(0)), show_frame(),
                     video_frame(1, 1, h263(1)), show_frame()}),
        log, dir);
    EXPECT_EQ(Timestamps(tags), (std::vector<std::uint32_t>{0, 83}));
    EXPECT_EQ(log.warnings, (std::vector<std::string>{
                                "Videos/Video 1: the movie's frame rate is 0; the video is timed at 12 frames per second."}));
}

// Each tag carries the stream's codec and the frame's own type; VP6 data gets the
// crop byte that FLV puts before it, worked out from the first key frame.
TEST(VideoFiles, TagsCarryTheCodecAndEachFramesType)
{
    // VP6 of 120 x 90 coded in 8 x 6 macroblocks: crop 8 and 6.
    const Bytes vp6Key = {0x40, 0x36, 6, 8, 6, 8, 0xAA};
    const Bytes vp6Inter = {0xC0, 0x11, 0x22};
    struct Frame {
        Bytes data;
        std::uint8_t header;   // type << 4 | codec
    };
    struct Case {
        const char* name;
        std::uint8_t codec;
        std::vector<Frame> frames;
        int adjustment;        // -1: no crop byte
    };
    const Case cases[] = {
        {"Sorenson", 2, {{h263(0), 0x12}, {h263(1), 0x22}, {h263(2), 0x32}, {{0x01}, 0x12}}, -1},
        // 32 x 16 in blocks of 16 x 16: two blocks, the second left empty in an inter frame.
        {"screen video",
         3,
         {{Bytes{0x00, 0x20, 0x00, 0x10, 0, 1, 9, 0, 1, 9}, 0x13}, {Bytes{0x00, 0x20, 0x00, 0x10, 0, 1, 9, 0, 0}, 0x23}},
         -1},
        // Version 2 adds a flags byte after the size, and each block's format byte tells
        // whether the block is coded against the frame before: only some of its rows
        // (0x04) or with the previous block as its dictionary (0x01).
        {"screen video 2",
         6,
         {{Bytes{0x00, 0x20, 0x00, 0x10, 0, 0, 2, 0x10, 9, 0, 2, 0x12, 9}, 0x16},
          {Bytes{0x00, 0x20, 0x00, 0x10, 0, 0, 2, 0x10, 9, 0, 2, 0x11, 9}, 0x26},
          {Bytes{0x00, 0x20, 0x00, 0x10, 0, 0, 4, 0x14, 0, 1, 9, 0, 2, 0x10, 9}, 0x26},
          {Bytes{0x00, 0x20, 0x00, 0x10, 0, 0, 2, 0x10, 9, 0, 0}, 0x26}},
         -1},
        {"VP6", 4, {{vp6Inter, 0x24}, {vp6Key, 0x14}, {vp6Inter, 0x24}}, 0x86},
        {"VP6 with alpha", 5, {{Bytes{0, 0, 7, 0x40, 0x36, 6, 8, 6, 8}, 0x15}, {Bytes{0, 0, 3, 0xC0}, 0x25}}, 0x86},
        {"VP6 whose size does not tell", 4, {{Bytes{0x40, 0x36, 2, 2}, 0x14}}, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TagRecord> tags = {define_video(1, static_cast<std::uint16_t>(c.frames.size()), 120, 90, c.codec)};
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            tags.push_back(video_frame(1, static_cast<std::uint16_t>(i), c.frames[i].data));
            tags.push_back(show_frame());
        }
        TempDir dir;
        RecordingInterface log;
        const auto flv = ExtractedTags(movie(tags), log, dir);
        ASSERT_EQ(flv.size(), c.frames.size());
        for (std::size_t i = 0; i < flv.size(); ++i) {
            SCOPED_TRACE(i);
            Bytes body = {c.frames[i].header};
            if (c.adjustment >= 0)
                body.push_back(static_cast<std::uint8_t>(c.adjustment));
            body.insert(body.end(), c.frames[i].data.begin(), c.frames[i].data.end());
            EXPECT_EQ(flv[i].type, 9);
            EXPECT_EQ(flv[i].body, body);
            EXPECT_EQ(flv[i].previousSize, body.size() + 11);
        }
    }
}

// The tag of a 1000-byte frame holds 1001 bytes and is followed by the size 1012; the
// file header says video only.
TEST(VideoFiles, TagAndFileLayout)
{
    TempDir dir;
    RecordingInterface log;
    Bytes data = h263(0);
    data.resize(1000, 0x5A);
    ASSERT_TRUE(Extract(movie({define_video(1, 1, 128, 96, 2), video_frame(1, 0, data), show_frame()}), kFlv,
                        dir.Path(), log));
    const Bytes flv = ReadBytes(dir / "Videos/Video 1.flv");
    ASSERT_EQ(flv.size(), 13u + 11 + 1001 + 4);
    EXPECT_EQ(Bytes(flv.begin(), flv.begin() + 13), (Bytes{'F', 'L', 'V', 1, 1, 0, 0, 0, 9, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(flv.begin() + 13, flv.begin() + 24), (Bytes{9, 0, 0x03, 0xE9, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(flv.end() - 4, flv.end()), (Bytes{0, 0, 0x03, 0xF4}));
}

// A stream without frames (one a script fills from a file) writes nothing and says
// so, in every format, its own movie and document among them.
TEST(VideoFiles, AStreamWithoutFramesWritesNothing)
{
    for (int code : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(code);
        TempDir dir;
        RecordingInterface log;
        // The video is the movie's only object: the movie was not extracted.
        EXPECT_FALSE(Extract(movie({define_video(1, 0, 128, 96, 2), show_frame()}),
                             Codes({{resource_kind::video, code}}), dir.Path(), log));
        EXPECT_TRUE(FilesBelow(dir.Path()).empty());
        EXPECT_FALSE(std::filesystem::exists(dir / "Videos"));
        ASSERT_FALSE(log.warnings.empty());
        EXPECT_EQ(log.warnings.front(), "Videos/Video 1 was not written: the video has no frames.");
    }
}

// Movies with sound and video damaged at random places: whatever reads is written or
// reported, without a crash (the sanitizer build watches memory).
TEST(VideoFiles, DamagedMoviesAreWrittenOrReported)
{
    TempDir dir;
    std::vector<Bytes> originals = {
        ReadBytes(media_judge::FfmpegMovie(dir.Path(), "movie.swf", 10, {"-c:v", "flv1", "-c:a", "libmp3lame"})),
        ReadBytes(testing_support::CorpusPath("swf-tags/DefineSound.swf")),
        ReadBytes(testing_support::CorpusPath("swf-tags/SoundStreamHead2.swf")),
    };
    std::uint32_t seed = 36;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (std::size_t m = 0; m < originals.size(); ++m) {
        const Bytes& original = originals[m];
        ASSERT_GT(original.size(), 32u);
        for (int round = 0; round < 40; ++round) {
            Bytes bytes = original;
            for (int k = 0; k < 1 + round % 4; ++k)
                bytes[21 + next() % (bytes.size() - 21)] ^= static_cast<std::uint8_t>(1 + next() % 255);
            RecordingInterface log;
            const auto out = dir / (std::to_string(m) + "-" + std::to_string(round));
            if (!Extract(bytes, Codes({{resource_kind::sounds, 2}, {resource_kind::video, 4}}), out, log)) {
                EXPECT_FALSE(log.warnings.empty()) << m << " round " << round;
            }
        }
    }
}
