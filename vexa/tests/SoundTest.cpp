#include "testing/helpers/MediaJudge.h"
#include "vexa/tests/ExtractSupport.h"
#include "vexa/tests/MovieBuilder.h"

#include <gtest/gtest.h>

using namespace movie_builder;
using media_judge::FlvTags;
using testing_support::ReadBytes;
using testing_support::TempDir;
using vexa::tree::resource_kind;

namespace {

std::uint32_t Le(const Bytes& b, std::size_t at, int count)
{
    std::uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = v << 8 | b.at(at + static_cast<std::size_t>(i));
    return v;
}

Bytes Tail(const Bytes& b, std::size_t from) { return Bytes(b.begin() + static_cast<long>(from), b.end()); }

const auto kSoundsOnly = Codes({{resource_kind::sounds, 2}});

} // namespace

// The WAVE header follows the sound's format, the samples are copied as they are,
// and the media tools read the file back as the movie describes it.
TEST(SoundFiles, UncompressedSoundsAreWaveFilesTheToolsAgreeOn)
{
    struct Case {
        SoundFormat format;
        std::size_t size;
        std::uint32_t rate, byteRate, align, bits, kept;
    };
    const Case cases[] = {
        {{3, 2, true, true}, 88200, 22050, 88200, 4, 16, 88200},
        {{0, 0, false, false}, 5500, 5500, 5500, 1, 8, 5500},
        {{3, 3, true, false}, 1001, 44100, 88200, 2, 16, 1000},   // the odd byte is no sample
        {{0, 1, false, true}, 301, 11025, 22050, 2, 8, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        TempDir dir;
        RecordingInterface log;
        const Bytes samples = ramp(c.size);
        ASSERT_TRUE(Extract(movie({define_sound(3, c.format, 0, samples), show_frame()}), kSoundsOnly, dir.Path(), log));
        EXPECT_TRUE(log.warnings.empty()) << log.warnings.front();
        const auto file = dir / "Sounds/Sound 3.wav";
        const Bytes wave = ReadBytes(file);
        ASSERT_EQ(wave.size(), 44 + c.kept);
        EXPECT_EQ(Le(wave, 4, 4), c.kept + 36);
        EXPECT_EQ(Le(wave, 22, 2), c.format.stereo ? 2u : 1u);
        EXPECT_EQ(Le(wave, 24, 4), c.rate);
        EXPECT_EQ(Le(wave, 28, 4), c.byteRate);
        EXPECT_EQ(Le(wave, 32, 2), c.align);
        EXPECT_EQ(Le(wave, 34, 2), c.bits);
        EXPECT_EQ(Tail(wave, 44), Bytes(samples.begin(), samples.begin() + static_cast<long>(c.kept)));
        media_judge::ExpectGoodWave(file);
        EXPECT_EQ(media_judge::ProbeField(file, "a", "sample_rate"), std::to_string(c.rate));
        EXPECT_EQ(media_judge::ProbeField(file, "a", "duration_ts"), std::to_string(c.kept / c.align));
    }
}

// ADPCM comes out as 16-bit PCM equal, sample for sample, to what ffmpeg's own
// decoder makes of the same data. A streaming sound's blocks each start with their
// own header and are decoded one by one.
TEST(SoundFiles, AdpcmDecodesAsFfmpegDecodesIt)
{
    TempDir dir;
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const auto packets = media_judge::EncodedAudioPackets(dir.Path(), "adpcm_swf", channels, 0.6);
        ASSERT_GE(packets.size(), 3u);
        const auto flv = dir / ("adpcm_swf" + std::to_string(channels) + ".flv");
        const Bytes reference = media_judge::DecodedSamples(flv);
        ASSERT_FALSE(reference.empty());

        const SoundFormat format{1, 2, true, channels == 2};
        std::vector<TagRecord> tags = {define_sound(2, format, 4096, packets[0]), stream_head2(format, 4096)};
        for (const Bytes& p : packets) {
            tags.push_back(stream_block(p));
            tags.push_back(show_frame());
        }
        RecordingInterface log;
        const auto out = dir / ("out" + std::to_string(channels));
        ASSERT_TRUE(Extract(movie(tags), kSoundsOnly, out, log));
        EXPECT_TRUE(log.warnings.empty()) << log.warnings.front();

        const Bytes event = ReadBytes(out / "Sounds/Sound 2.wav");
        const Bytes stream = ReadBytes(out / "Sounds/Streaming sound.wav");
        ASSERT_GT(event.size(), 44u);
        ASSERT_GT(stream.size(), 44u);
        // One packet of 4096 samples per channel.
        EXPECT_EQ(Tail(event, 44), Bytes(reference.begin(), reference.begin() + 4096 * 2 * channels));
        EXPECT_EQ(Tail(stream, 44), reference);
        EXPECT_EQ(Le(stream, 24, 4), 22050u);
        EXPECT_EQ(Le(stream, 22, 2), static_cast<std::uint32_t>(channels));
        media_judge::ExpectGoodWave(out / "Sounds/Streaming sound.wav");
    }
}

// MP3 data comes out as the bare frames: the 2-byte seek of DefineSound and the
// 4-byte count and seek of each stream block go by their size, even when those bytes
// read like a frame header.
TEST(SoundFiles, Mp3FramesComeOutWithoutTheirPrefixes)
{
    TempDir dir;
    const auto frames = media_judge::EncodedAudioPackets(dir.Path(), "libmp3lame", 1, 1.0);
    ASSERT_GE(frames.size(), 6u);
    const Bytes all = join(frames);
    const SoundFormat format{2, 2, true, false};
    // A count and a seek whose bytes are a valid header, as a sync search would see them.
    const Bytes lookalike(frames[0].begin(), frames[0].begin() + 4);
    std::vector<TagRecord> tags = {define_sound(5, format, 0, join({{frames[0][0], frames[0][1]}, all})),
                                   stream_head2(format, 576)};
    for (std::size_t i = 0; i < frames.size(); i += 2) {
        const Bytes pair = join({frames[i], i + 1 < frames.size() ? frames[i + 1] : Bytes{}});
        tags.push_back(stream_block(join({i == 0 ? lookalike : Bytes{0x40, 0x02, 0, 0}, pair})));
        tags.push_back(show_frame());
    }
    RecordingInterface log;
    ASSERT_TRUE(Extract(movie(tags), kSoundsOnly, dir / "out", log));
    EXPECT_TRUE(log.warnings.empty()) << log.warnings.front();
    for (const char* name : {"Sound 5.mp3", "Streaming sound.mp3"}) {
        SCOPED_TRACE(name);
        const auto file = dir / "out/Sounds" / name;
        EXPECT_EQ(ReadBytes(file), all);
        media_judge::ExpectGoodMp3(file);
    }
}

// Nellymoser data is stored as it is; formats without a file kind write nothing and
// say so by name, and so does a sound with nothing to write.
TEST(SoundFiles, StoredFormatsAndSoundsThatWriteNothing)
{
    struct Case {
        int kind;
        Bytes data;
        const char* file;     // null: not written
        const char* warning;  // the reason, when not written
    };
    const Bytes nelly = ramp(64);
    const Case cases[] = {
        {4, nelly, "Sounds/Sound 1.dat", nullptr},
        {5, nelly, "Sounds/Sound 1.dat", nullptr},
        {6, nelly, "Sounds/Sound 1.nel", nullptr},
        {11, nelly, nullptr, "the sound is Speex, which has no file kind"},
        {7, nelly, nullptr, "the sound is G.711 A-law, which has no file kind"},
        {8, nelly, nullptr, "the sound is G.711 mu-law, which has no file kind"},
        {6, {}, nullptr, "the sound holds no data"},
        {1, {0x40, 0x01}, nullptr, "the ADPCM data holds no samples"},
        {2, {0, 0, 1, 2, 3, 4, 5}, nullptr, "the MP3 data holds no whole frame"},
        {3, {7}, nullptr, "the sound holds no samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TempDir dir;
        RecordingInterface log;
        // The sound is the movie's only object: without it the movie was not extracted.
        EXPECT_EQ(Extract(movie({define_sound(1, {c.kind, 1, true, false}, 0, c.data), show_frame()}), kSoundsOnly,
                          dir.Path(), log),
                  c.file != nullptr);
        if (c.file) {
            EXPECT_EQ(FilesBelow(dir.Path()), std::vector<std::string>{c.file});
            EXPECT_EQ(ReadBytes(dir / c.file), c.data);
            EXPECT_TRUE(log.warnings.empty());
        } else {
            EXPECT_EQ(FilesBelow(dir.Path()), std::vector<std::string>{});
            EXPECT_FALSE(std::filesystem::exists(dir / "Sounds")) << "an empty kind folder stays";
            ASSERT_FALSE(log.warnings.empty());
            EXPECT_EQ(log.warnings.front(), std::string("Sounds/Sound 1 was not written: ") + c.warning + ".");
        }
    }
}

// Each timeline has one streaming sound, whatever its number of heads, holding every
// block of the timeline; the sounds group lists event sounds first.
TEST(SoundFiles, OneFilePerTimelineWithAStreamingSound)
{
    TempDir dir;
    RecordingInterface log;
    const SoundFormat format{3, 1, false, false};
    const Bytes bytes = movie({
        define_sound(9, format, 4, {1, 2, 3, 4}),
        define_sprite(7, {stream_head2(format, 2), stream_block({10, 11}), show_frame(), stream_block({12, 13}),
                          show_frame()}),
        stream_head2(format, 2),
        stream_block({20, 21}),
        show_frame(),
        stream_head2(format, 2),
        stream_block({22, 23, 24}),
        show_frame(),
    });
    ASSERT_TRUE(Extract(bytes, kSoundsOnly, dir.Path(), log));
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Extracting Sounds/Sound 9...",
                                                      "Extracting Sounds/Streaming sound...",
                                                      "Extracting Sounds/Streaming sound 7..."}));
    EXPECT_EQ(Tail(ReadBytes(dir / "Sounds/Streaming sound.wav"), 44), (Bytes{20, 21, 22, 23, 24}));
    EXPECT_EQ(Tail(ReadBytes(dir / "Sounds/Streaming sound 7.wav"), 44), (Bytes{10, 11, 12, 13}));
    EXPECT_EQ(FilesBelow(dir.Path()).size(), 3u);
}
