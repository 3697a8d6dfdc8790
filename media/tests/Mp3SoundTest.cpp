/*
 * Checks CMp3Sound's header parsing, frame finding, resynchronisation and decoding. Header cases
 * are four-byte streams compared with expected fields. The other tests encode sound with ffmpeg's
 * LAME or take it from corpus movies, cut out the frames where ffprobe places them, and require
 * the loaded data to equal those frames joined, with decoded PCM within one step of ffmpeg's. The
 * last tests feed junk, cut frames, an undecodable body and a stream that takes no writes.
 */
#include "media/codecs/Mp3Sound.h"

#include "media/tests/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace testing_support;
using namespace media_fixtures;
using Media::CMp3Sound;

namespace {

// The loaded data buffer as bytes, to compare with frames cut from the file.
Bytes Frames(const CMp3Sound& sound) { return Bytes(sound.GetData(), sound.GetData() + sound.GetDataSize()); }

// Loading must succeed even when no frame is found, which the all-junk case relies on.
CMp3Sound Load(const Bytes& bytes)
{
    CMemoryStream stream;
    stream.m_Buffer = bytes;
    CMp3Sound sound;
    EXPECT_TRUE(sound.LoadFromStream(&stream));
    return sound;
}

// An MP3 file, the frames ffprobe finds in it, its rate and channels.
struct Encoded {
    Bytes file;
    std::vector<Bytes> frames;
    int rate = 0;
    int channels = 0;
};

Bytes Join(const std::vector<Bytes>& frames)
{
    Bytes out;
    for (const Bytes& f : frames)
        out.insert(out.end(), f.begin(), f.end());
    return out;
}

// A file's bytes and the frames ffprobe finds in it.
Encoded Probe(const std::filesystem::path& path)
{
    Encoded e;
    e.file = ReadBytes(path);
    const ProbeResult probe = Ffprobe(path);
    for (const auto& packet : probe.packets) {
        // pos and size are byte offsets into the file, so each frame is cut straight from the
        // bytes read.
        const std::size_t pos = std::stoul(packet.at("pos"));
        const std::size_t size = std::stoul(packet.at("size"));
        e.frames.emplace_back(e.file.begin() + static_cast<long>(pos), e.file.begin() + static_cast<long>(pos + size));
    }
    // Rate and channels come from the first stream; with no stream both stay 0.
    if (!probe.streams.empty()) {
        e.rate = std::stoi(probe.streams[0].at("sample_rate"));
        e.channels = std::stoi(probe.streams[0].at("channels"));
    }
    return e;
}

// An MP3 made by ffmpeg with LAME, without tag blocks or an info frame.
Encoded Encode(const TempDir& dir, int rate, int channels, const std::vector<std::string>& quality, const char* seconds)
{
    const auto path = dir / "sound.mp3";
    const std::string source = channels == 2 ? "aevalsrc=0.5*sin(330*2*PI*t)|0.4*sin(550*2*PI*t*(1+t)):s="
                                             : "aevalsrc=0.6*sin(440*2*PI*t*(1+t)):s=";
    std::vector<std::string> args = {"-f", "lavfi", "-i", source + std::to_string(rate) + ":d=" + seconds, "-c:a", "libmp3lame"};
    args.insert(args.end(), quality.begin(), quality.end());
    args.insert(args.end(), {"-write_xing", "0", "-id3v2_version", "0", path.string()});
    // On a failed encode an empty Encoded returns, which the callers' frame-count checks then
    // reject.
    if (!Ffmpeg(args))
        return {};
    return Probe(path);
}

// Our frames and PCM against ffprobe's frames and ffmpeg's PCM of the same file.
void ExpectSameAsFfmpeg(const Encoded& e, const std::filesystem::path& path)
{
    const CMp3Sound sound = Load(e.file);
    EXPECT_EQ(Frames(sound), Join(e.frames));
    EXPECT_EQ(sound.GetSampleRate(), std::uint32_t(e.rate));
    EXPECT_EQ(sound.IsStereo(), e.channels == 2);
    // The expected count is the number of frames times one frame's samples.
    EXPECT_EQ(sound.GetSampleCount(), e.frames.size() * sound.GetSamplesPerFrame());

    CMemoryStream pcm;
    ASSERT_TRUE(sound.DecodeMp3Data(&pcm));
    const auto ours = Samples(pcm.m_Buffer.data(), pcm.m_Buffer.size());
    const Bytes judge = FfmpegPcm(path);
    const auto theirs = Samples(judge.data(), judge.size());
    ASSERT_EQ(ours.size(), theirs.size());
    // ffmpeg's output interleaves channels, so it holds sample count times channels values.
    EXPECT_EQ(ours.size(), std::size_t(sound.GetSampleCount()) * e.channels);
    int worst = 0;
    for (std::size_t i = 0; i < ours.size(); ++i)
        worst = std::max(worst, std::abs(int(ours[i]) - int(theirs[i])));
    // Each PCM value may differ from ffmpeg's by at most one step.
    EXPECT_LE(worst, 1);
}

} // namespace

TEST(Mp3Header, FieldsFollowThePublishedTables)
{
    struct Case {
        std::uint8_t h[4];
        bool ok;
        CMp3Sound::Version version = CMp3Sound::Mpeg1;
        CMp3Sound::Layer layer = CMp3Sound::LayerIII;
        int bitRate = 0;
        std::uint32_t rate = 0;
        int frameSize = 0;
        int samples = 0;
        bool stereo = false;
    };
    using V = CMp3Sound;
    const Case cases[] = {
        {{0xFF, 0xFB, 0x90, 0x00}, true, V::Mpeg1, V::LayerIII, 128, 44100, 417, 1152, true},
        {{0xFF, 0xFB, 0x92, 0x00}, true, V::Mpeg1, V::LayerIII, 128, 44100, 418, 1152, true},
        {{0xFF, 0xF3, 0x80, 0xC0}, true, V::Mpeg2, V::LayerIII, 64, 22050, 208, 576, false},
        {{0xFF, 0xE3, 0x40, 0x40}, true, V::Mpeg25, V::LayerIII, 32, 11025, 208, 576, true},
        {{0xFF, 0xFD, 0xA4, 0x80}, true, V::Mpeg1, V::LayerII, 192, 48000, 576, 1152, true},
        {{0xFF, 0xFF, 0x90, 0xC0}, true, V::Mpeg1, V::LayerI, 288, 44100, 312, 384, false},
        // The largest frame of all: MPEG-2.5 Layer II, 160 kbit/s, 8000 Hz, padded.
        {{0xFF, 0xE5, 0xEA, 0x00}, true, V::Mpeg25, V::LayerII, 160, 8000, 2881, 1152, true},
        {{0xFF, 0xFB, 0x00, 0x00}, false},   // free format
        {{0xFF, 0xFB, 0xF0, 0x00}, false},   // bit-rate index 15
        {{0xFF, 0xF9, 0x90, 0x00}, false},   // layer bits 00
        {{0xFF, 0xEB, 0x90, 0x00}, false},   // version bits 01
        {{0xFF, 0xFB, 0x9C, 0x00}, false},   // sample-rate index 3
        {{0xFF, 0x7B, 0x90, 0x00}, false},   // no sync
        {{0xFE, 0xFB, 0x90, 0x00}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(HexBytes(Bytes(c.h, c.h + 4)));
        CMemoryStream stream;
        stream.m_Buffer.assign(c.h, c.h + 4);
        CMp3Sound sound;
        ASSERT_EQ(sound.ParseHeader(&stream), c.ok);
        // The header is only peeked: the position stays 0 whether or not it parses.
        EXPECT_EQ(stream.GetPosition(), 0);
        if (!c.ok)
            continue;
        EXPECT_EQ(sound.GetVersion(), c.version);
        EXPECT_EQ(sound.GetLayer(), c.layer);
        EXPECT_EQ(sound.GetBitRate(), c.bitRate);
        EXPECT_EQ(sound.GetSampleRate(), c.rate);
        EXPECT_EQ(sound.GetFrameSize(), c.frameSize);
        EXPECT_EQ(sound.GetSamplesPerFrame(), c.samples);
        EXPECT_EQ(sound.IsStereo(), c.stereo);
    }
    // Three bytes are one short of a header.
    CMemoryStream three;
    three.m_Buffer = {0xFF, 0xFB, 0x90};
    CMp3Sound sound;
    EXPECT_FALSE(sound.ParseHeader(&three));
    EXPECT_EQ(three.GetPosition(), 0);
}

TEST(Mp3Sound, FramesAndPcmAgreeWithFfmpeg)
{
    if (!RequireTool("ffmpeg", "ffmpeg") || !RequireTool("ffprobe", "ffmpeg"))
        return;
    TempDir dir;
    struct Case {
        int rate;
        int channels;
        std::vector<std::string> quality;
    };
    // 44100, 22050 and 11025 Hz are MPEG-1, MPEG-2 and MPEG-2.5, which the header cases give 1152,
    // 576 and 576 samples a frame.
    const Case cases[] = {
        {44100, 2, {"-b:a", "128k"}},
        {22050, 1, {"-b:a", "64k"}},
        {11025, 1, {"-b:a", "32k"}},
        {44100, 2, {"-q:a", "2"}},   // variable bit rate
        {22050, 2, {"-q:a", "6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz " + c.quality[0] + " " + c.quality[1]);
        const Encoded e = Encode(dir, c.rate, c.channels, c.quality, "0.8");
        ASSERT_GT(e.frames.size(), 5u);
        ExpectSameAsFfmpeg(e, dir / "sound.mp3");
    }
}

TEST(Mp3Sound, CorpusEventSoundsAgreeWithFfmpeg)
{
    if (!RequireTool("ffmpeg", "ffmpeg") || !RequireTool("ffprobe", "ffmpeg"))
        return;
    TempDir dir;
    constexpr int kDefineSound = 14;
    const auto sounds = SwfTagBodies(CorpusPath("ruffle-avm1/sound/test.swf"), kDefineSound);
    ASSERT_EQ(sounds.size(), 2u);
    for (const Bytes& tag : sounds) {
        // Id, format byte, sample count, then the MP3 data with its 2-byte seek field first.
        ASSERT_GT(tag.size(), 9u);
        ASSERT_EQ(tag[2] >> 4, 2);
        // The sample count is a little-endian 32-bit field at bytes 3-6. The written file starts
        // at byte 7, seek field included, so loader and ffprobe both meet two bytes before the
        // first frame.
        const std::uint32_t sampleCount = tag[3] | tag[4] << 8 | tag[5] << 16 | std::uint32_t(tag[6]) << 24;
        const auto path = dir / "define-sound.mp3";
        WriteBytes(path, Bytes(tag.begin() + 7, tag.end()));
        const Encoded e = Probe(path);
        ASSERT_GT(e.frames.size(), 5u);
        ExpectSameAsFfmpeg(e, path);
        // The frames cover the samples the movie declares.
        EXPECT_GE(e.frames.size() * 576, sampleCount);
    }
}

TEST(Mp3Sound, ResynchronisesOverJunkBetweenFrames)
{
    if (!RequireTool("ffmpeg", "ffmpeg") || !RequireTool("ffprobe", "ffmpeg"))
        return;
    TempDir dir;
    // 22050 Hz is MPEG-2, 576 samples a frame, which the sample counts below rely on.
    const Encoded e = Encode(dir, 22050, 1, {"-q:a", "4"}, "0.5");
    ASSERT_GT(e.frames.size(), 6u);
    const Bytes clean = Join(e.frames);

    // Puts first before the frames and between between each pair, with nothing after the last.
    auto withJunk = [&](const Bytes& first, const Bytes& between) {
        Bytes out = first;
        for (std::size_t i = 0; i < e.frames.size(); ++i) {
            if (i > 0)
                out.insert(out.end(), between.begin(), between.end());
            out.insert(out.end(), e.frames[i].begin(), e.frames[i].end());
        }
        return out;
    };
    Bytes text(37, 0);
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<std::uint8_t>("junk between frames of a stream "[i % 32]);
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"a SWF sound's seek samples", withJunk({0x40, 0x02}, {})},
        {"SWF stream block prefixes", withJunk({0x80, 0x04, 0x00, 0x00}, {0x40, 0x02, 0xF0, 0xFF})},
        {"text", withJunk(text, text)},
        // A sync whose header does not read is passed over, not taken as the end.
        {"a false sync", withJunk({}, {0x01, 0xFF, 0xFF, 0xFF, 0xF0, 0x02})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CMp3Sound sound = Load(c.file);
        EXPECT_EQ(Frames(sound), clean);
        EXPECT_EQ(sound.GetSampleCount(), e.frames.size() * 576);
    }

    // More junk than the resynchronisation reaches ends the sound there; so does a
    // frame cut short.
    Bytes far(e.frames[0]);
    far.insert(far.end(), e.frames[1].begin(), e.frames[1].end());
    far.insert(far.end(), 300, 0x11);
    far.insert(far.end(), e.frames[2].begin(), e.frames[2].end());
    EXPECT_EQ(Frames(Load(far)), Join({e.frames[0], e.frames[1]}));
    Bytes cut = Join({e.frames[0], e.frames[1]});
    cut.insert(cut.end(), e.frames[2].begin(), e.frames[2].end() - 1);
    const CMp3Sound shortLast = Load(cut);
    EXPECT_EQ(Frames(shortLast), Join({e.frames[0], e.frames[1]}));
    EXPECT_EQ(shortLast.GetSampleCount(), 2u * 576);

    // Loading again starts afresh.
    CMemoryStream stream;
    stream.m_Buffer = clean;
    // First loaded from far, which keeps two frames, then from clean. Equal data shows that
    // nothing of the first load remains.
    CMp3Sound sound = Load(far);
    ASSERT_TRUE(sound.LoadFromStream(&stream));
    EXPECT_EQ(Frames(sound), clean);
}

TEST(Mp3Sound, RefusalsAndFailedWritesAreReported)
{
    // Nothing that reads as a frame: no frames, and no PCM passed off as decoded.
    const CMp3Sound empty = Load(Bytes(1000, 0x42));
    EXPECT_EQ(empty.GetDataSize(), 0u);
    EXPECT_EQ(empty.GetSampleCount(), 0u);
    CMemoryStream out;
    EXPECT_FALSE(empty.DecodeMp3Data(&out));
    EXPECT_EQ(out.GetSize(), 0);

    // A frame header followed by a body the decoder makes nothing of.
    Bytes frame(417, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFB;
    frame[2] = 0x90;
    frame[3] = 0x00;
    for (std::size_t i = 4; i < frame.size(); ++i)
        frame[i] = 0xFF;
    const CMp3Sound noise = Load(frame);
    EXPECT_EQ(noise.GetDataSize(), 417u);
    CMemoryStream decoded;
    EXPECT_FALSE(noise.DecodeMp3Data(&decoded));
    EXPECT_EQ(decoded.GetSize(), 0);

    // Writing the frames to a stream that takes nothing fails.
    class Full : public CMemoryStream {
    public:
        long Write(const void*, long) override { return 0; }
    } full;
    // A copy of the one-frame sound saves those 417 bytes unchanged to a working stream.
    CMp3Sound copy = noise;
    EXPECT_FALSE(copy.SaveToStream(&full));
    CMemoryStream saved;
    EXPECT_TRUE(copy.SaveToStream(&saved));
    EXPECT_EQ(saved.m_Buffer, frame);
}
