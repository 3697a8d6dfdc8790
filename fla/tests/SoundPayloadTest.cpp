/*
 * Tests a document's sound payloads: WAV PCM stored unchanged, MP3 frames stored with a wave
 * print, and the sound item's record fields. A payload is made with Fabricate, given a sound by
 * SetSound and turned into a named item by Adopt, or by AdoptMp3Sound when the rate must change.
 * RecordBytes then serializes the payload or item for a chosen version. MP3 inputs come from
 * ffmpeg, and results are compared with ffmpeg's decoding and a Python computation of the print,
 * so those tests return early when ffmpeg is missing.
 */
#include "fla/document/Fla.h"
#include "fla/media/Mp3MediaSoundData.h"
#include "fla/media/WavMediaSoundData.h"
#include "fla/tests/support/DocumentSupport.h"
#include "fla/tests/support/PythonJudges.h"
#include "fla/tests/support/RecordBytes.h"

#include "LowCoreBase/base/Str.h"
#include "media/codecs/Mp3Sound.h"
#include "media/codecs/WavSound.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace fla_testing;
using testing_support::RequireTool;
using testing_support::RunCommand;
using testing_support::TempDir;
using V = Fla::CStream::Version;

namespace {

// An MP3 of `frames` frames made by ffmpeg's LAME encoder: a 440 Hz tone, and in
// stereo a quieter 660 Hz one on the right. No Xing frame, so that both decoders see
// the same frames.
Media::CMp3Sound MakeMp3(const TempDir& dir, int rate, bool stereo, int frames, Bytes* file = nullptr)
{
    // The path carries the rate and channel count, so cases sharing one TempDir do not overwrite
    // each other's files.
    const std::string path = (dir / ("tone-" + std::to_string(rate) + (stereo ? "s" : "m") + ".mp3")).string();
    // In ffmpeg's aevalsrc a '|' separates channel expressions, so stereo gets a second
    // expression, and s= sets the rate.
    const std::string source = std::string("aevalsrc=0.5*sin(440*2*PI*t)") + (stereo ? "|0.25*sin(660*2*PI*t)" : "") +
                               ":s=" + std::to_string(rate);
    const auto made = RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-c:a", "libmp3lame", "-b:a",
                                  "64k", "-write_xing", "0", "-id3v2_version", "0", "-frames:a", std::to_string(frames), path});
    EXPECT_EQ(made.status, 0) << made.err;
    const Bytes bytes = testing_support::ReadBytes(path);
    if (file)
        *file = bytes;
    CMemoryStream stream;
    stream.Write(bytes.data(), static_cast<long>(bytes.size()));
    // The position is moved back to the start before loading, since the write leaves it at the
    // end.
    stream.Seek(0, CStream::Begin);
    Media::CMp3Sound sound;
    sound.LoadFromStream(&stream);
    return sound;
}

// ffmpeg's own decoding, optionally resampled by ffmpeg.
std::vector<std::int16_t> FfmpegPcm(const Bytes& mp3, int rate = 0)
{
    // Input "-" reads the MP3 from stdin; a rate of 0 keeps the file's own rate.
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-f", "mp3", "-i", "-"};
    if (rate)
        argv.insert(argv.end(), {"-ar", std::to_string(rate)});
    argv.insert(argv.end(), {"-f", "s16le", "-acodec", "pcm_s16le", "-"});
    const auto decoded = RunCommand(argv, std::string(mp3.begin(), mp3.end()));
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    // An odd trailing byte is dropped; the bytes are copied as they are, so the values are right
    // on a little-endian host.
    std::vector<std::int16_t> pcm(decoded.out.size() / 2);
    std::memcpy(pcm.data(), decoded.out.data(), pcm.size() * 2);
    return pcm;
}

// The wave print as the format describes it, computed in Python from PCM ffmpeg decoded.
Bytes PythonWavePrint(const std::vector<std::int16_t>& pcm, int rate, bool stereo, std::uint32_t samples)
{
    // A block holds rate // 5500 samples a channel: 8 at 44100, 4 at 22050, 2 at 11025. For each
    // block and channel it averages that channel's interleaved samples, truncating toward zero,
    // and stores the average's two's-complement high byte plus 128, modulo 256; a block with no
    // decoded samples gives 128. For example, an average of -256 is 0xFF00, giving 0xFF + 128 =
    // 0x7F.
    const char* script = R"PY(
import sys, struct
rate, stereo, count = int(sys.argv[1]), sys.argv[2] == "1", int(sys.argv[3])
data = sys.stdin.buffer.read()
n = len(data) // 2
pcm = struct.unpack("<%dh" % n, data[:2 * n])
per_block = rate // 5500
channels = 2 if stereo else 1
out = bytearray()
for block in range(count // per_block):
    start = block * per_block * channels
    for channel in range(channels):
        taken = pcm[start + channel:min(start + per_block * channels, n):channels]
        if not taken:
            out.append(128)
            continue
        total = sum(taken)
        average = abs(total) // len(taken) * (1 if total >= 0 else -1)
        out.append((((average & 0xFFFF) >> 8) + 128) % 256)
sys.stdout.buffer.write(bytes(out))
)PY";
    // The PCM goes in on stdin as raw bytes, and the print comes back on stdout.
    const std::string out = RunPython(script, {std::to_string(rate), stereo ? "1" : "0", std::to_string(samples)},
                                      std::string(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2));
    return Bytes(out.begin(), out.end());
}

Bytes SoundTail(const Fla::CMediaSound& item, V version)
{
    // The item's own fields follow the library item record, whose length the empty
    // name and texts fix: measure it with a bitmap item of the same name.
    const Bytes record = RecordBytes(item, version);
    Fla::CMediaBits plain(nullptr);
    plain.m_Name = item.m_Name;
    plain.m_Entry.m_Timestamp = item.m_Entry.m_Timestamp;
    // head is the length of the bitmap item's record less its last 8 bytes; the sound record
    // shares that prefix. The tail is everything after it, with the version byte at index 0 and
    // the format byte at index 1.
    const std::size_t head = RecordBytes(plain, version).size() - 8;
    return Bytes(record.begin() + static_cast<long>(head), record.end());
}

} // namespace

TEST(WavSoundPayload, PcmIsStoredAsItIsAndTheItemTakesItsFormat)
{
    // Eight 16-bit values make four stereo frames, hence a sample count of 4.
    const Bytes pcm = Hex("0100 FEFF 0200 FDFF 0300 FCFF 0400 FBFF");
    CMemoryStream raw;
    raw.Write(pcm.data(), static_cast<long>(pcm.size()));
    raw.Seek(0, CStream::Begin);
    Media::CWavSound wav;
    ASSERT_TRUE(wav.LoadFromRawStream(&raw, 22050, 16, true));

    Fla::CFla document;
    auto* payload = document.m_Sounds.Fabricate<Fla::CWavMediaSoundData>();
    payload->SetSound(wav);
    Fla::CMediaSound* item = document.m_Sounds.Adopt(payload);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_Name, "wav sound 0");
    EXPECT_EQ(item->m_SampleCount, 4u);
    EXPECT_EQ(item->m_SampleRate, 22050);
    EXPECT_EQ(item->m_BitsPerSample, 16);
    EXPECT_TRUE(item->IsStereo());
    EXPECT_EQ(item->GetPayloadEncoding(), Fla::MediaEncodingWav);
    // The PCM payload's record is the input bytes with nothing added.
    EXPECT_EQ(RecordBytes(*payload, V::Version2), pcm);
    // Version byte, format (stereo, 16-bit, 22050 Hz), samples, default settings, no
    // MP3 data, stereo, no wave print; then the later versions' additions.
    const Bytes common = Hex("0B 00 04000000 FFFF FFFF 00000000 00 01 00 00000000");
    // The versions differ in the leading version byte and in what follows the common fields.
    EXPECT_EQ(HexText(SoundTail(*item, V::Version1)), HexText(Join({Hex("08"), common})));
    EXPECT_EQ(HexText(SoundTail(*item, V::Version2)), HexText(Join({Hex("09"), common, Hex("FFFEFF00")})));
    EXPECT_EQ(HexText(SoundTail(*item, V::Version4)), HexText(Join({Hex("0A"), common, Hex("FFFEFF00 00000000")})));
}

TEST(SoundItem, FormatByteNamesRateSizeChannelsAndEncoding)
{
    struct Case {
        std::int32_t rate, bits;
        bool stereo;
        Fla::MediaEncoding encoding;
        std::uint8_t format;
    };
    for (const Case& c : {Case{44100, 16, true, Fla::MediaEncodingMp3, 0x2F}, Case{11025, 8, false, Fla::MediaEncodingWav, 0x04},
                          Case{5500, 16, false, Fla::MediaEncodingWav, 0x02}, Case{22050, 8, true, Fla::MediaEncodingMp3, 0x29}}) {
        // An item made without a document gets only the fields the format byte depends on; index 1
        // of the Version3 tail is that byte.
        Fla::CMediaSound item(nullptr);
        item.m_SampleRate = c.rate;
        item.m_BitsPerSample = c.bits;
        item.SetStereo(c.stereo);
        item.SetPayloadEncoding(c.encoding);
        EXPECT_EQ(SoundTail(item, V::Version3)[1], c.format) << c.rate << " Hz";
    }
}

TEST(Mp3SoundPayload, FramesAndTheWavePrintMatchFfmpegsDecoding)
{
    if (!RequireTool("ffmpeg", "ffmpeg"))
        return;
    struct Case {
        int rate;
        bool stereo;
        int frames;
        std::uint32_t samples, blocks, printBytes;
        std::uint8_t format;
    };
    TempDir dir;
    // At 44100 Hz an MPEG frame carries 1152 samples, so 10 frames give 11520; at 22050 and 11025
    // Hz a frame carries 576, giving 5760 and 2304. Blocks are samples over 8, 4 and 2, and the
    // print has one byte per block per channel, so the stereo case has 2880.
    for (const Case& c : {Case{44100, true, 10, 11520, 1440, 2880, 0x2F}, Case{22050, false, 10, 5760, 1440, 1440, 0x2A},
                          Case{11025, false, 4, 2304, 1152, 1152, 0x26}}) {
        SCOPED_TRACE(c.rate);
        Bytes file;
        const Media::CMp3Sound sound = MakeMp3(dir, c.rate, c.stereo, c.frames, &file);
        ASSERT_EQ(sound.GetSampleCount(), c.samples);

        Fla::CFla document;
        auto* payload = document.m_Sounds.Fabricate<Fla::CMp3MediaSoundData>();
        ASSERT_TRUE(payload->SetSound(sound));
        Fla::CMediaSound* item = document.m_Sounds.Adopt(payload);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->m_Name, "mp3 sound 0");
        EXPECT_EQ(item->m_BlockCount, c.blocks);
        EXPECT_EQ(item->m_DataSize, sound.GetDataSize());
        EXPECT_EQ(item->m_SampleCount, c.samples);
        EXPECT_EQ(item->m_BitsPerSample, 16);
        EXPECT_EQ(SoundTail(*item, V::Version2)[1], c.format);

        const Bytes stored = RecordBytes(*payload, V::Version2);
        // The stored record is the MP3 data as read, then a 0x01 byte, then the print.
        ASSERT_EQ(stored.size(), sound.GetDataSize() + 1 + c.printBytes);
        EXPECT_EQ(Bytes(stored.begin(), stored.begin() + static_cast<long>(sound.GetDataSize())), file)
            << "the frames as they are";
        EXPECT_EQ(stored[sound.GetDataSize()], 0x01);
        const Bytes print(stored.begin() + static_cast<long>(sound.GetDataSize()) + 1, stored.end());
        const Bytes expected = PythonWavePrint(FfmpegPcm(file), c.rate, c.stereo, c.samples);
        ASSERT_EQ(expected.size(), print.size());
        // A difference of 1 per byte is accepted; ADD_FAILURE is raised only for the first five
        // larger differences, which still fails the test when there are more.
        int off = 0;
        for (std::size_t i = 0; i < print.size(); ++i)
            if (std::abs(int{print[i]} - int{expected[i]}) > 1 && ++off <= 5)
                ADD_FAILURE() << "wave print byte " << i << ": " << int{print[i]} << " against " << int{expected[i]};
        // A print made entirely of 128 would equal the print of silence, so at least one byte must
        // differ.
        EXPECT_NE(std::count(print.begin(), print.end(), 128), static_cast<long>(print.size())) << "not silence";
    }
}

TEST(Mp3SoundPayload, RatesADocumentCannotHoldAreStoredAsPcmAtAHeldRate)
{
    if (!RequireTool("ffmpeg", "ffmpeg"))
        return;
    TempDir dir;
    Bytes file;
    const Media::CMp3Sound sound = MakeMp3(dir, 48000, true, 20, &file);
    ASSERT_EQ(sound.GetSampleRate(), 48000u);

    Fla::CMp3MediaSoundData refused;
    // SetSound refuses the 48000 Hz rate, and the payload stays empty.
    EXPECT_FALSE(refused.SetSound(sound));
    EXPECT_TRUE(RecordBytes(refused, V::Version3).empty()) << "nothing stored at 48000 Hz";

    Fla::CFla document;
    CRecordingInterface messages;
    // AdoptMp3Sound falls back to 16-bit PCM at 44100 Hz, keeping stereo, and records one warning
    // that names the source rate.
    Fla::CMediaSound* item = Fla::AdoptMp3Sound(document.m_Sounds, sound, messages);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetPayloadEncoding(), Fla::MediaEncodingWav);
    EXPECT_EQ(item->m_SampleRate, 44100);
    EXPECT_EQ(item->m_BitsPerSample, 16);
    EXPECT_TRUE(item->IsStereo());
    // 20 frames of 1152 samples are 23040, and scaling by 44100/48000 gives 21168 samples a
    // channel.
    EXPECT_EQ(item->m_SampleCount, 20u * 1152 * 44100 / 48000);
    ASSERT_EQ(messages.m_Warnings.size(), 1u);
    EXPECT_NE(messages.m_Warnings[0].find("48000 Hz"), std::string::npos);

    // The samples against ffmpeg's own decoding and resampling of the same file.
    const Bytes stored = RecordBytes(*item->m_Resource.m_Object, V::Version3);
    std::vector<std::int16_t> ours(stored.size() / 2);
    std::memcpy(ours.data(), stored.data(), ours.size() * 2);
    const std::vector<std::int16_t> theirs = FfmpegPcm(file, 44100);
    const std::size_t n = std::min(ours.size(), theirs.size());
    // 21168 stereo frames give 42336 values, so more than 30000 leaves a real span once the loop
    // skips 4000 values at each end.
    ASSERT_GT(n, 30000u);
    double signal = 0, error = 0;
    for (std::size_t i = 4000; i < n - 4000; ++i) {
        signal += double(theirs[i]) * theirs[i];
        error += (double(ours[i]) - theirs[i]) * (double(ours[i]) - theirs[i]);
    }
    // The ratio is the relative RMS error: the square root of error energy over signal energy.
    EXPECT_LT(std::sqrt(error / signal), 0.02) << "within 2% of ffmpeg's resampling";
}

TEST(Mp3SoundPayload, SoundsWithoutFramesGiveNoItem)
{
    Fla::CFla document;
    CRecordingInterface messages;
    // A default CMp3Sound has no frames, so nothing is added to the document and one warning is
    // recorded.
    EXPECT_EQ(Fla::AdoptMp3Sound(document.m_Sounds, Media::CMp3Sound(), messages), nullptr);
    EXPECT_EQ(document.m_Sounds.GetSize(), 0u);
    EXPECT_EQ(messages.m_Warnings.size(), 1u);
    Fla::CMp3MediaSoundData payload;
    EXPECT_FALSE(payload.SetSound(Media::CMp3Sound()));
}

TEST(Mp3SoundPayload, WavePrintBlocksAndEdges)
{
    // 8 samples a block at 44100 Hz; the last block takes what is left; missing samples
    // read as 128; the average's high byte is moved into the unsigned range.
    const std::vector<std::int16_t> pcm = {256, 256, 256, 256, 256, 256, 256, 256, -512, -512, -1, -1};
    std::uint32_t blocks = 0;
    // At 44100 Hz a block holds 8 samples. Block 0 averages 256, high byte 1, giving 0x81. Block 1
    // has only -512, -512, -1, -1: -1026/4 truncates to -256, which is 0xFF00, giving 0x7F. Block
    // 2 has no samples and gives 0x80; a count of 24 fixes three blocks.
    EXPECT_EQ(HexText(Fla::CMp3MediaSoundData::WavePrint(pcm.data(), pcm.size(), 44100, false, 24, blocks)), "81 7F 80");
    EXPECT_EQ(blocks, 3u);
    // Stereo at 11025 Hz: two samples a channel a block, left then right.
    const std::vector<std::int16_t> stereo = {1024, -1024, 1024, -1024, 0, 32767, 0, 32767};
    // In block 0, left averages 1024, so 0x04 + 0x80 = 0x84, and right averages -1024, which is
    // 0xFC00, giving 0x7C. In block 1, left 0 gives 0x80 and right 32767 gives 0x7F + 0x80 = 0xFF.
    EXPECT_EQ(HexText(Fla::CMp3MediaSoundData::WavePrint(stereo.data(), stereo.size(), 11025, true, 4, blocks)),
              "84 7C 80 FF");
    EXPECT_EQ(blocks, 2u);
}

// The print is folded from the decoder's pieces as they come, whatever their sizes: a
// piece may end inside a sample, in the middle of a block or between two channels.
TEST(Mp3SoundPayload, WavePrintOfPiecesIsThePrintOfTheWhole)
{
    std::vector<std::int16_t> pcm(2000);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<std::int16_t>((i * 7919) % 65536 - 32768);
    const char* bytes = reinterpret_cast<const char*>(pcm.data());
    for (const bool stereo : {false, true}) {
        for (const std::uint32_t rate : {11025u, 44100u}) {
            SCOPED_TRACE(std::to_string(rate) + (stereo ? " stereo" : " mono"));
            // More samples a channel than were decoded: the last blocks read 128.
            const std::uint32_t samples = static_cast<std::uint32_t>(pcm.size()) / (stereo ? 2 : 1) + 40;
            std::uint32_t blocks = 0;
            const auto whole = Fla::CMp3MediaSoundData::WavePrint(pcm.data(), pcm.size(), rate, stereo, samples, blocks);
            ASSERT_EQ(whole.size(), blocks * (stereo ? 2u : 1u));
            // Pieces of 1, 3 and 7 bytes split samples in half, and every size makes some pieces
            // end inside a block.
            for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{1500}}) {
                // The 0xAA byte checks that CWavePrint appends to the vector it is given and
                // leaves earlier bytes alone.
                std::vector<std::uint8_t> print = {0xAA};
                Fla::CWavePrint fold(print, rate, stereo, samples);
                for (std::size_t at = 0; at < pcm.size() * 2; at += piece)
                    fold.TakeBytes(bytes + at, std::min(piece, pcm.size() * 2 - at));
                // Finish completes the print up to the sample count; the block count and bytes are
                // compared only after it.
                fold.Finish();
                EXPECT_EQ(fold.GetBlockCount(), blocks);
                EXPECT_EQ(print.front(), 0xAA) << "what stood before the print stays";
                EXPECT_EQ(std::vector<std::uint8_t>(print.begin() + 1, print.end()), whole) << piece << "-byte pieces";
            }
        }
    }
    // Frames that do not decode leave the print silent.
    Bytes frame(417, 0xFF);
    frame[1] = 0xFB;
    frame[2] = 0x90;
    frame[3] = 0x00;
    CMemoryStream stream;
    stream.Write(frame.data(), static_cast<long>(frame.size()));
    stream.Seek(0, CStream::Begin);
    Media::CMp3Sound noise;
    noise.LoadFromStream(&stream);
    Fla::CMp3MediaSoundData payload;
    // SetSound accepts the frame even though it yields no usable PCM.
    ASSERT_TRUE(payload.SetSound(noise));
    const Bytes stored = RecordBytes(payload, V::Version2);
    // 1152 samples in 8-sample blocks give 144 blocks; stereo doubles that to 288 bytes, all of
    // them 128.
    ASSERT_EQ(stored.size(), frame.size() + 1 + 1152 / 8 * 2) << "a block a channel, stereo";
    EXPECT_EQ(Bytes(stored.begin() + static_cast<long>(frame.size()) + 1, stored.end()), Bytes(1152 / 8 * 2, 128));
}
