#include "media/codecs/AdpcmDecoder.h"
#include "media/codecs/FlvVideo.h"

#include "media/tests/MediaFixtures.h"

#include <gtest/gtest.h>

#include <random>

using namespace testing_support;
using namespace media_fixtures;
using Media::CAdpcmDecoder;

namespace {

std::vector<std::int16_t> DecodeSamples(const std::vector<Bytes>& blocks, bool stereo)
{
    std::vector<std::span<const std::uint8_t>> spans(blocks.begin(), blocks.end());
    const auto sound = CAdpcmDecoder::Decode(spans, 22050, stereo);
    EXPECT_NE(sound, nullptr);
    if (!sound)
        return {};
    EXPECT_EQ(sound->GetBitsPerSample(), 16);
    EXPECT_EQ(sound->IsStereo(), stereo);
    EXPECT_EQ(sound->GetSampleCount(), sound->GetDataSize() / (stereo ? 4 : 2));
    return Samples(sound->GetData(), sound->GetDataSize());
}

// The audio tag payloads of an FLV, without their header byte.
std::vector<Bytes> AudioPayloads(const Bytes& flv)
{
    CMemoryStream stream;
    stream.m_Buffer = flv;
    Media::CFlvVideo video;
    EXPECT_TRUE(video.LoadFromStream(&stream));
    std::vector<Bytes> payloads;
    for (const auto& frame : video.GetFrames())
        if (frame->GetFrameKind() == Media::CFlvFrame::KindAudio) {
            const std::uint8_t* p = video.GetData() + frame->GetOffset();
            payloads.emplace_back(p, p + frame->GetSize() - 1);
        }
    return payloads;
}

} // namespace

TEST(Adpcm, DecodesFfmpegEncodedSoundSampleForSample)
{
    if (!RequireTool("ffmpeg", "ffmpeg"))
        return;
    TempDir dir;
    struct Case {
        int rate;
        bool stereo;
        const char* duration;
    };
    // Each FLV audio tag is one ADPCM block; sounds of several blocks, the last one short.
    const Case cases[] = {{11025, false, "0.9"}, {22050, true, "1.05"}, {44100, false, "0.5"}, {44100, true, "0.25"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + (c.stereo ? " stereo" : " mono"));
        const auto flv = dir / "tone.flv";
        // A chirp with a noisy edge drives the step index both ways, a loud channel clips.
        const std::string expression = c.stereo ? "0.6*sin(300*2*PI*t*(1+t))+0.05*random(0)|1.2*sin(90*2*PI*t)"
                                                : "0.7*sin(440*2*PI*t*(1+2*t))+0.1*random(1)";
        ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i",
                            "aevalsrc=" + expression + ":s=" + std::to_string(c.rate) + ":d=" + c.duration, "-c:a",
                            "adpcm_swf", "-f", "flv", flv.string()}));
        const auto payloads = AudioPayloads(ReadBytes(flv));
        ASSERT_GE(payloads.size(), 2u);
        const Bytes expected = FfmpegPcm(flv);
        ASSERT_FALSE(expected.empty());
        const auto ours = DecodeSamples(payloads, c.stereo);
        EXPECT_EQ(ours, Samples(expected.data(), expected.size()));
    }
}

TEST(Adpcm, BlocksOfEveryCodeSizeAndLengthMatchFfmpeg)
{
    if (!RequireTool("ffmpeg", "ffmpeg"))
        return;
    TempDir dir;
    std::mt19937 random(20240611);
    // Random codes after a chosen code size: lengths around the packet boundaries and
    // the padding of a last short packet.
    const std::size_t lengths[] = {3, 6, 11, 50, 999, 2051, 2052, 2600, 4101, 5000, 9000};
    for (bool stereo : {false, true}) {
        SCOPED_TRACE(stereo ? "stereo" : "mono");
        std::vector<Bytes> blocks;
        std::vector<FlvTag> tags;
        for (int codeSize = 2; codeSize <= 5; ++codeSize)
            for (std::size_t length : lengths) {
                Bytes block(length);
                for (auto& b : block)
                    b = static_cast<std::uint8_t>(random());
                block[0] = static_cast<std::uint8_t>((codeSize - 2) << 6 | (block[0] & 0x3F));
                blocks.push_back(block);
                Bytes body = {static_cast<std::uint8_t>(0x1A | (stereo ? 1 : 0))};   // ADPCM, 22050 Hz, 16-bit
                body.insert(body.end(), block.begin(), block.end());
                tags.push_back({8, body});
            }
        const auto flv = dir / "crafted.flv";
        WriteBytes(flv, BuildFlv(tags));
        const Bytes expected = FfmpegPcm(flv);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(DecodeSamples(blocks, stereo), Samples(expected.data(), expected.size()));
    }
}

TEST(Adpcm, PacketsStartWithTheirInitialSamples)
{
    // Mono, 4-bit: a first packet of 4096 samples, then a second of 4 that ends the
    // block with 2 bits of padding.
    BitWriter mono;
    mono.Put(2, 2);
    mono.Put(static_cast<std::uint16_t>(-1234), 16);
    mono.Put(10, 6);
    for (int i = 0; i < 4095; ++i)
        mono.Put(i % 3 == 0 ? 0x7 : 0x9, 4);
    mono.Put(500, 16);
    mono.Put(0, 6);
    mono.Put(0x4, 4);
    mono.Put(0xC, 4);
    mono.Put(0x0, 4);
    const auto samples = DecodeSamples({mono.Get()}, false);
    ASSERT_EQ(samples.size(), 4096u + 4u);
    EXPECT_EQ(samples[0], -1234);
    EXPECT_EQ(samples[4096], 500);
    // Index 0 (step 7): code 4 adds 7 + 7/8 and moves to index 2 (step 9); code 12 takes
    // 9 + 9/8 and moves to index 4 (step 11); code 0 adds 11/8.
    EXPECT_EQ(samples[4097], 507);
    EXPECT_EQ(samples[4098], 497);
    EXPECT_EQ(samples[4099], 498);

    // Stereo starts with both initial samples, then alternates left and right.
    BitWriter stereo;
    stereo.Put(1, 2);   // 3-bit codes
    stereo.Put(100, 16);
    stereo.Put(0, 6);
    stereo.Put(static_cast<std::uint16_t>(-100), 16);
    stereo.Put(0, 6);
    stereo.Put(0x3, 3);   // left up
    stereo.Put(0x7, 3);   // right down
    const auto lr = DecodeSamples({stereo.Get()}, true);
    ASSERT_EQ(lr.size(), 4u);
    EXPECT_EQ(lr[0], 100);
    EXPECT_EQ(lr[1], -100);
    EXPECT_GT(lr[2], 100);
    EXPECT_LT(lr[3], -100);
}

TEST(Adpcm, SamplesAndIndexesStayInRange)
{
    CAdpcmDecoder loud(4);
    loud.Start(32760, 88);
    EXPECT_EQ(loud.MakeStep(0x7), 32767);
    EXPECT_EQ(loud.MakeStep(0x7), 32767);
    loud.Start(-32760, 88);
    EXPECT_EQ(loud.MakeStep(0xF), -32768);

    // Index 0 driven down stays 0: the next step is still the smallest, 7.
    CAdpcmDecoder quiet(4);
    quiet.Start(0, 0);
    EXPECT_EQ(quiet.MakeStep(0x0), 0);
    EXPECT_EQ(quiet.MakeStep(0x1), 1);   // 7 >> 3 plus 7 >> 2
    EXPECT_EQ(quiet.MakeStep(0x9), 0);

    for (int bits = 2; bits <= 5; ++bits) {
        CAdpcmDecoder d(bits);
        d.Start(0, 88);
        const long top = (1L << (bits - 1)) - 1;
        // The largest code adds the whole step and all its halves: 32767 * (2 - 2^-(bits-1)).
        EXPECT_EQ(d.MakeStep(top), 32767) << bits;
    }
}

TEST(Adpcm, ShortDataGivesWholeSamplesOnly)
{
    struct Case {
        int codeSize;
        std::size_t bytes;
        bool stereo;
        std::size_t samples;
    };
    // After the 2-bit code size a packet needs 22 header bits for every channel, and
    // each further sample one code for every channel; what is left is padding.
    const Case cases[] = {
        {4, 2, false, 0}, {4, 3, false, 1}, {4, 4, false, 3}, {5, 4, false, 2},
        {4, 5, true, 0},   // 38 bits: one channel's header only, no sample is made up
        {4, 6, true, 2},  {4, 7, true, 4},  {2, 7, true, 6},
    };
    for (const Case& c : cases) {
        Bytes block(c.bytes, 0x5A);
        block[0] = static_cast<std::uint8_t>((c.codeSize - 2) << 6 | 0x1A);
        EXPECT_EQ(DecodeSamples({block}, c.stereo).size(), c.samples)
            << c.codeSize << "-bit, " << c.bytes << " bytes" << (c.stereo ? ", stereo" : "");
    }
    EXPECT_TRUE(DecodeSamples({Bytes{}}, false).empty());
}

TEST(Adpcm, StreamBlocksDecodeEachWithItsOwnHeader)
{
    BitWriter first;
    first.Put(0, 2);   // 2-bit codes
    first.Put(1000, 16);
    first.Put(20, 6);
    for (int i = 0; i < 9; ++i)
        first.Put(i & 3, 2);
    BitWriter second;
    second.Put(3, 2);   // 5-bit codes
    second.Put(static_cast<std::uint16_t>(-2000), 16);
    second.Put(40, 6);
    for (int i = 0; i < 5; ++i)
        second.Put(i * 7 & 31, 5);

    const auto a = DecodeSamples({first.Get()}, false);
    const auto b = DecodeSamples({second.Get()}, false);
    auto joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    const auto blocks = DecodeSamples({first.Get(), second.Get()}, false);
    EXPECT_EQ(blocks, joined);
    EXPECT_EQ(blocks[a.size()], -2000);

    // Read as one stream, the second header would have been taken for codes.
    Bytes glued = first.Get();
    glued.insert(glued.end(), second.Get().begin(), second.Get().end());
    EXPECT_NE(DecodeSamples({glued}, false), joined);

    // The stream form decodes from the stream's position to its end.
    CMemoryStream stream;
    stream.m_Buffer = {0xEE, 0xEE};
    stream.m_Buffer.insert(stream.m_Buffer.end(), second.Get().begin(), second.Get().end());
    stream.Seek(2, CStream::Begin);
    const auto sound = CAdpcmDecoder::Decode(&stream, 5500, false);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetSampleRate(), 5500u);
    EXPECT_EQ(Samples(sound->GetData(), sound->GetDataSize()), b);
}
