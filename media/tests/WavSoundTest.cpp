/*
 * Tests CWavSound reading and writing of RIFF WAVE audio against byte images built in memory. The
 * helpers assemble chunk bytes, and Load feeds them to LoadFromStream through a CMemoryStream.
 * Table-driven cases check which chunk layouts are accepted and what counts result. Other tests
 * round-trip one known header, load headerless PCM, check that short writes and bad paths fail,
 * and read written files with soxi, ffprobe and Python's wave module.
 */
#include "media/codecs/WavSound.h"

#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace testing_support;
using Media::CWavSound;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the value little-endian, lowest byte first; for example 0x5622 becomes 22 56 00 00.
void Put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Lays out a chunk as its four-byte id, a declared size and the body. Passing a declaredSize
// different from body.size() lets a case claim more bytes than actually follow.
Bytes Chunk(const char* id, const Bytes& body, std::uint32_t declaredSize)
{
    Bytes b(id, id + 4);
    Put32(b, declaredSize);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}
Bytes Chunk(const char* id, const Bytes& body) { return Chunk(id, body, static_cast<std::uint32_t>(body.size())); }

// Builds a PCM fmt body: tag 1, channels, rate, byte rate, block align and bits. resize pads with
// zeros past 16 bytes (18 gives an extended fmt) or truncates below it. With 14, the bits field is
// cut off.
Bytes Fmt(int channels, std::uint32_t rate, int bits, std::size_t size = 16)
{
    // Rounds bits up to whole bytes per channel. For 2 channels of 16 bits, align is 4 and the
    // byte rate at 22050 Hz is 88200; for 12 bits, each sample takes 2 bytes.
    const std::uint32_t align = static_cast<std::uint32_t>(channels * ((bits + 7) / 8));
    Bytes b = {1, 0, std::uint8_t(channels), 0};
    Put32(b, rate);
    Put32(b, rate * align);
    b.insert(b.end(), {std::uint8_t(align), 0, std::uint8_t(bits), 0});
    b.resize(size, 0);
    return b;
}

// The RIFF size covers the "WAVE" tag plus every chunk, because Chunk measures the whole body.
Bytes Wave(const std::vector<Bytes>& chunks)
{
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    return Chunk("RIFF", body);
}

Bytes Fact(std::uint32_t samples)
{
    Bytes b;
    Put32(b, samples);
    return b;
}

// The stream is local, so everything the loader keeps must be taken before this returns.
bool Load(CWavSound& sound, const Bytes& bytes)
{
    CMemoryStream s;
    s.m_Buffer = bytes;
    return sound.LoadFromStream(&s);
}

// A stream that accepts only so many bytes, as a full disk would.
class ShortStream : public CMemoryStream {
public:
    // room is the total number of bytes the stream will accept over all writes.
    explicit ShortStream(long room) : m_Room(room) {}
    long Write(const void* buffer, long count) override
    {
        // A write past the room returns fewer bytes than asked, which the writer must treat as
        // failure. With no room left, the base Write is never called and 0 is returned.
        const long n = std::min(count, m_Room);
        m_Room -= n;
        return n > 0 ? CMemoryStream::Write(buffer, n) : 0;
    }

private:
    long m_Room;
};

} // namespace

// Expected counts follow from the data size over the block align unless a fact chunk gives the
// count. 4000 bytes of 16-bit stereo give 1000, and 8-bit mono gives 4000. The cut-short case has
// 1000 bytes at 4 per frame, giving 250.
TEST(WavSound, ReaderFollowsTheChunkRules)
{
    const Bytes pcm4000(4000, 0x11);
    struct Case {
        const char* name;
        Bytes file;
        bool ok;
        std::uint32_t samples;
        bool stereo;
        int bits;
        std::size_t pcmBytes;
    };
    // For rejected cases, the samples, stereo, bits and pcmBytes columns are never checked,
    // because the loop continues past them.
    const Case cases[] = {
        {"fact decides the count", Wave({Chunk("fmt ", Fmt(2, 22050, 16)), Chunk("fact", Fact(500)), Chunk("data", pcm4000)}),
         true, 500, true, 16, 4000},
        {"16-bit stereo by size", Wave({Chunk("fmt ", Fmt(2, 22050, 16)), Chunk("data", pcm4000)}), true, 1000, true, 16, 4000},
        {"8-bit mono by size", Wave({Chunk("fmt ", Fmt(1, 11025, 8)), Chunk("data", pcm4000)}), true, 4000, false, 8, 4000},
        {"extended fmt", Wave({Chunk("fmt ", Fmt(1, 8000, 16, 18)), Chunk("data", pcm4000)}), true, 2000, false, 16, 4000},
        {"LIST between fmt and data", Wave({Chunk("fmt ", Fmt(2, 22050, 16)), Chunk("LIST", Bytes(6, 'x')), Chunk("data", pcm4000)}),
         false, 0, true, 16, 0},
        {"fmt of 128 bytes", Wave({Chunk("fmt ", Fmt(2, 22050, 16, 128)), Chunk("data", pcm4000)}), false, 0, true, 16, 0},
        {"fmt shorter than 16", Wave({Chunk("fmt ", Fmt(2, 22050, 16, 14)), Chunk("data", pcm4000)}), false, 0, false, 0, 0},
        {"fact of 8 bytes", Wave({Chunk("fmt ", Fmt(2, 22050, 16)), Chunk("fact", Bytes(8, 0)), Chunk("data", pcm4000)}),
         false, 0, true, 16, 0},
        {"data before fmt", Wave({Chunk("data", pcm4000), Chunk("fmt ", Fmt(2, 22050, 16))}), false, 0, false, 0, 0},
        {"not RIFF", Chunk("RIFX", Bytes(40, 0)), false, 0, false, 0, 0},
        // A data size past the end keeps the samples that are there.
        {"data cut short", Wave({Chunk("fmt ", Fmt(2, 44100, 16)), Chunk("data", Bytes(1000, 7), 0xFFFFFFFFu)}),
         true, 250, true, 16, 1000},
        {"no data chunk", Wave({Chunk("fmt ", Fmt(2, 44100, 16))}), false, 0, true, 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWavSound sound;
        // ASSERT inside the loop ends the whole test at the first case whose accept or reject
        // result differs. SCOPED_TRACE names that case.
        ASSERT_EQ(Load(sound, c.file), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(sound.GetSampleCount(), c.samples);
        EXPECT_EQ(sound.IsStereo(), c.stereo);
        EXPECT_EQ(sound.GetBitsPerSample(), c.bits);
        // Every accepted case is built by Fmt, whose tag is always 1.
        EXPECT_EQ(sound.GetFormatTag(), 1);
        EXPECT_EQ(sound.GetDataSize(), c.pcmBytes);
    }
}

// One header, both directions: 22050 Hz, 16-bit stereo, 8820 PCM bytes.
TEST(WavSound, HeaderVectorReadsAndWrites)
{
    // Sizes in the header: RIFF 0x2298 = 8856 = 36 + 8820, rate 0x5622 = 22050, and byte rate
    // 0x015888 = 88200 = 22050 × 4. The data size is 0x2274 = 8820, so the sample count is 8820 /
    // 4 = 2205.
    const Bytes header = {
        'R', 'I', 'F', 'F', 0x98, 0x22, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
        1, 0, 2, 0, 0x22, 0x56, 0, 0, 0x88, 0x58, 0x01, 0, 4, 0, 16, 0, 'd', 'a', 't', 'a', 0x74, 0x22, 0, 0};
    Bytes pcm(8820);
    // A varying byte pattern makes any reordering or offset in the stored samples show up in the
    // comparison.
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<std::uint8_t>(i * 7);
    Bytes file = header;
    file.insert(file.end(), pcm.begin(), pcm.end());

    CWavSound sound;
    ASSERT_TRUE(Load(sound, file));
    EXPECT_EQ(sound.GetSampleRate(), 22050u);
    EXPECT_TRUE(sound.IsStereo());
    EXPECT_EQ(sound.GetBitsPerSample(), 16);
    EXPECT_EQ(sound.GetBlockAlign(), 4);
    EXPECT_EQ(sound.GetSampleCount(), 2205u);
    EXPECT_EQ(Bytes(sound.GetData(), sound.GetData() + sound.GetDataSize()), pcm);

    CMemoryStream out;
    ASSERT_TRUE(sound.SaveToStream(&out));
    // Saving must reproduce the same 44-byte header followed by the samples, with nothing added or
    // reordered.
    EXPECT_EQ(out.m_Buffer, file);

    // The format tag read is not written: a non-PCM tag is written as PCM.
    Bytes adpcm = file;
    // Offset 20 is the low byte of the format tag: the 12-byte RIFF header plus the 8-byte fmt
    // chunk header.
    adpcm[20] = 2;
    CWavSound other;
    ASSERT_TRUE(Load(other, adpcm));
    EXPECT_EQ(other.GetFormatTag(), 2);
    CMemoryStream again;
    ASSERT_TRUE(other.SaveToStream(&again));
    EXPECT_EQ(again.m_Buffer, file);

    // Copies carry the samples.
    const CWavSound copy = sound;
    EXPECT_EQ(Bytes(copy.GetData(), copy.GetData() + copy.GetDataSize()), pcm);
}

// Frames are the byte count divided by channels × bytes per sample, with bits rounded up to whole
// bytes. So 4001 bytes of 16-bit mono give 2000, 12 bits count as 2 bytes, and 24-bit stereo uses
// 6 bytes per frame. The data size keeps any partial trailing frame.
TEST(WavSound, RawPcmCountsFramesAndRefusesZeroBits)
{
    struct Case {
        short bits;
        bool stereo;
        std::size_t bytes;
        std::uint32_t samples;
    };
    const Case cases[] = {{16, true, 4000, 1000}, {16, false, 4001, 2000}, {8, false, 4000, 4000},
                          {8, true, 3, 1},        {12, false, 10, 5},      {24, true, 60, 10}};
    for (const Case& c : cases) {
        CMemoryStream s;
        s.m_Buffer.assign(c.bytes + 3, 0x5A);
        // Reading starts at the stream's current position, so the three leading bytes are not part
        // of the data.
        s.Seek(3, CStream::Begin);
        CWavSound sound;
        ASSERT_TRUE(sound.LoadFromRawStream(&s, 5500, c.bits, c.stereo));
        EXPECT_EQ(sound.GetSampleCount(), c.samples) << c.bits << " bits, " << c.bytes << " bytes";
        EXPECT_EQ(sound.GetDataSize(), c.bytes);
        EXPECT_EQ(sound.GetSampleRate(), 5500u);
    }
    CMemoryStream s;
    s.m_Buffer.assign(16, 0);
    CWavSound sound;
    EXPECT_FALSE(sound.LoadFromRawStream(&s, 22050, 0, false));
}

TEST(WavSound, FailedWritesAreReported)
{
    CMemoryStream raw;
    raw.m_Buffer.assign(1000, 0x33);
    CWavSound sound;
    ASSERT_TRUE(sound.LoadFromRawStream(&raw, 11025, 16, false));
    // The complete file is a 44-byte header plus 1000 data bytes, which is 1044. Every smaller
    // room, including one holding exactly the header, must report failure.
    for (long room : {0L, 20L, 44L, 500L}) {
        ShortStream out(room);
        EXPECT_FALSE(sound.SaveToStream(&out)) << room;
    }
    ShortStream enough(1044);
    EXPECT_TRUE(sound.SaveToStream(&enough));

    TempDir dir;
    // Saving into a directory that does not exist fails, and the directory is not created.
    EXPECT_FALSE(sound.SaveToFile((dir / "missing" / "x.wav").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    CWavSound none;
    EXPECT_FALSE(none.LoadFromFile((dir / "absent.wav").string()));
}

TEST(WavSound, WrittenFilesReadInSoxiFfprobeAndPython)
{
    // The test returns without checks unless RequireTool reports both tools.
    if (!RequireTool("soxi", "sox") || !RequireTool("ffprobe", "ffmpeg"))
        return;
    TempDir dir;
    struct Case {
        unsigned long rate;
        short bits;
        bool stereo;
        std::size_t bytes;
    };
    // 44100 × 4 bytes is one second of 16-bit stereo.
    const Case cases[] = {{44100, 16, true, 44100 * 4}, {11025, 8, false, 5000}, {5500, 16, false, 2200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.bits) + " bits");
        CMemoryStream raw;
        for (std::size_t i = 0; i < c.bytes; ++i)
            raw.m_Buffer.push_back(static_cast<std::uint8_t>((i * 37) >> 3));
        CWavSound sound;
        ASSERT_TRUE(sound.LoadFromRawStream(&raw, c.rate, c.bits, c.stereo));
        // The same path is reused, so each case overwrites the previous file.
        const auto path = (dir / "out.wav").string();
        ASSERT_TRUE(sound.SaveToFile(path));

        const int channels = c.stereo ? 2 : 1;
        // For example, 44100 × 4 / (2 × 2) = 44100 frames, and 2200 bytes of 16-bit mono give
        // 1100.
        const std::size_t frames = c.bytes / (channels * (c.bits / 8));
        const auto soxi = RunCommand({"soxi", "-r", path});
        EXPECT_EQ(soxi.status, 0) << soxi.err;
        EXPECT_EQ(std::stoul(soxi.out), c.rate);
        EXPECT_EQ(std::stoul(RunCommand({"soxi", "-c", path}).out), std::size_t(channels));
        EXPECT_EQ(std::stoul(RunCommand({"soxi", "-s", path}).out), frames);
        EXPECT_EQ(std::stoul(RunCommand({"soxi", "-b", path}).out), std::size_t(c.bits));

        const auto probe = RunCommand({"ffprobe", "-v", "error", "-show_entries", "stream=sample_rate,channels,codec_name",
                                       "-of", "default=noprint_wrappers=1", path});
        EXPECT_EQ(probe.status, 0) << probe.err;
        EXPECT_NE(probe.out.find("sample_rate=" + std::to_string(c.rate)), std::string::npos) << probe.out;
        EXPECT_NE(probe.out.find("channels=" + std::to_string(channels)), std::string::npos) << probe.out;
        // 8-bit WAV samples are unsigned and 16-bit ones are signed little-endian, which ffprobe
        // names pcm_u8 and pcm_s16le.
        EXPECT_NE(probe.out.find(c.bits == 8 ? "codec_name=pcm_u8" : "codec_name=pcm_s16le"), std::string::npos);

        const auto python = RunCommand(
            {SystemPython(), "-c",
             "import sys, wave\nw = wave.open(sys.argv[1])\n"
             "print(w.getframerate(), w.getnchannels(), w.getsampwidth(), w.getnframes(), len(w.readframes(10**9)))",
             path});
        EXPECT_EQ(python.status, 0) << python.err;
        std::ostringstream expected;
        // Python prints the width in bytes. For the first case, the expected line is "44100 2 2
        // 44100 176400".
        expected << c.rate << ' ' << channels << ' ' << c.bits / 8 << ' ' << frames << ' ' << c.bytes << '\n';
        EXPECT_EQ(python.out, expected.str());
    }
}
