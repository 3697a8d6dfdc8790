/*
 * Tests the sound and video tags. Bodies read into fields and write back, non-zero reserved bits
 * are reported and kept, and bodies too short for their fields keep their bytes. Values too wide
 * for their fields fail the write, copies are deep, and encoder-made movies decode the same after
 * a round trip. Body checks go through the media_test helpers ExpectTagVector, ReadTag, FirstTag
 * and WrittenBody, and built objects are written with Written inside a Document. The last test
 * needs ffmpeg and compares per-frame checksums before and after the round trip.
 */
#include "LowCore/tests/support/MediaTestSupport.h"
#include "LowCore/media/Sounds.h"
#include "testing/helpers/TestSupport.h"
#include "LowCore/media/Video.h"

#include <gtest/gtest.h>


using namespace media_test;
using testing_support::RequireTool;
using testing_support::RunCommand;
using testing_support::TempDir;

namespace {

// Opaque payload bytes that the body tests expect back unchanged; no check looks inside them.
const Bytes kSamples = {0xFF, 0xFB, 0x90, 0x00, 0x11, 0x22};

// Casts without checking, so only StartSound tags may be passed in.
CSoundInfoItem* InfoOf(CTag* tag) { return static_cast<CStartSoundTag*>(tag)->m_SoundInfo.get(); }

} // namespace

// One table of bodies, read and checked field by field, then written back.
TEST(SoundsVideo, BodiesReadAndWriteBack)
{
    // Each vector gives a name, 8, the tag code, the body and a checker. The empty-envelope vector
    // also gives the body expected on writing, and the video vectors give the expected describer
    // text.
    const TagVector vectors[] = {
        {"DefineSound: 32-bit count, never a latency seek", 8, 14,
         Concat({{5, 0, 0x2F, 0x00, 0x10, 0x00, 0x00}, kSamples}),
         [](CTag* t) {
             auto* tag = static_cast<CDefineSoundTag*>(t);
             EXPECT_EQ(tag->m_CharacterID, 5);
             const CSoundParametersItem* p = tag->m_AudioData->m_SoundParameters.get();
             EXPECT_EQ(p->m_Format, 2);
             EXPECT_EQ(p->m_Rate, 3);
             EXPECT_EQ(p->m_Size, 1);
             EXPECT_EQ(p->m_Type, 1);
             EXPECT_EQ(p->m_SampleCount, 0x1000u);
             const CDumpItem* data = tag->m_AudioData->m_SoundData->m_Data.get();
             EXPECT_EQ(Bytes(data->m_Data->GetData(), data->m_Data->GetData() + data->m_Data->GetSize()), kSamples);
         },
         {}},
        {"SoundStreamHead of MP3: 16-bit count and latency seek", 8, 18, {0x0E, 0x2E, 0x40, 0x02, 0xF0, 0xFF},
         [](CTag* t) {
             auto* tag = static_cast<CDefineSoundStreamHeadTag*>(t);
             EXPECT_EQ(tag->GetClassID(), ID_CSoundStreamHeadTag);
             EXPECT_EQ(tag->m_PlayBackParameters->m_Rate, 3);
             EXPECT_EQ(tag->m_PlayBackParameters->m_Size, 1);
             EXPECT_EQ(tag->m_PlayBackParameters->m_Type, 0);
             EXPECT_EQ(tag->m_SoundParameters->m_Format, 2);
             EXPECT_EQ(tag->m_SoundParameters->m_SampleCount, 576u);
             EXPECT_EQ(tag->m_SoundParameters->m_LatencySeek, 0xFFF0);
         },
         {}},
        {"SoundStreamHead2 of ADPCM: no latency seek", 8, 45, {0x02, 0x1A, 0x00, 0x04},
         [](CTag* t) {
             auto* tag = static_cast<CDefineSoundStreamHeadTag*>(t);
             EXPECT_EQ(tag->GetClassID(), ID_CSoundStreamHead2Tag);
             EXPECT_EQ(tag->m_SoundParameters->m_Format, 1);
             EXPECT_EQ(tag->m_SoundParameters->m_SampleCount, 1024u);
         },
         {}},
        {"SoundStreamBlock keeps its bytes", 8, 19, kSamples,
         [](CTag* t) {
             const CDumpItem* d = static_cast<CSoundStreamBlockTag*>(t)->m_SoundData->m_Data.get();
             EXPECT_EQ(d->m_Data->GetSize(), kSamples.size());
         },
         {}},
        {"StartSound with loops only", 8, 15, {3, 0, 0x04, 0x02, 0x00},
         [](CTag* t) {
             EXPECT_EQ(static_cast<CStartSoundTag*>(t)->m_SoundID, 3);
             const CSoundInfoItem* i = InfoOf(t);
             EXPECT_EQ(i->m_HasLoops, 1);
             EXPECT_EQ(i->m_LoopCount, 2);
             EXPECT_EQ(i->m_Envelope, nullptr);
         },
         {}},
        {"StartSound with points and an envelope", 8, 15,
         {3, 0, 0x1F, 0x10, 0, 0, 0, 0x20, 0, 0, 0, 0x07, 0x00, 1, 0x44, 0, 0, 0, 0x00, 0x80, 0xFF, 0x7F},
         [](CTag* t) {
             const CSoundInfoItem* i = InfoOf(t);
             EXPECT_EQ(i->m_SyncNoMultiple, 1);
             EXPECT_EQ(i->m_InPoint, 0x10u);
             EXPECT_EQ(i->m_OutPoint, 0x20u);
             EXPECT_EQ(i->m_LoopCount, 7);
             ASSERT_NE(i->m_Envelope, nullptr);
             ASSERT_EQ(i->m_Envelope->GetSize(), 1);
             const auto* e = static_cast<const CSoundEnvelopeItem*>(i->m_Envelope->GetItem(0));
             EXPECT_EQ(e->m_Pos44, 0x44u);
             EXPECT_EQ(e->m_LeftLevel, 0x8000);
             EXPECT_EQ(e->m_RightLevel, 0x7FFF);
         },
         {}},
        {"an empty envelope is dropped on writing", 8, 15, {3, 0, 0x08, 0x00},
         [](CTag* t) { EXPECT_NE(InfoOf(t)->m_Envelope, nullptr); }, {3, 0, 0x00}},
        {"DefineVideoStream flags", 8, 60, {4, 0, 12, 0, 64, 0, 48, 0, 0x05, 0x02},
         [](CTag* t) {
             auto* tag = static_cast<CDefineVideoStreamTag*>(t);
             EXPECT_EQ(tag->m_CharacterID, 4);
             EXPECT_EQ(tag->m_NumFrames, 12);
             EXPECT_EQ(tag->m_Width, 64);
             EXPECT_EQ(tag->m_Height, 48);
             EXPECT_EQ(tag->m_Deblocking, 2);
             EXPECT_EQ(tag->m_Smoothing, 1);
             EXPECT_EQ(tag->m_CodecID, 2);
             EXPECT_EQ(tag->m_Reserved, 0u);
             EXPECT_EQ(tag->GetCharacterId(), 4u);
         },
         {},
         "object = CDefineVideoStreamTag\n  code = 60\n  character id = 4\n  frames = 12\n  width = 64\n"
         "  height = 48\n  deblocking = 2\n  smoothing = 1\n  codec = 2\n"},
        {"VideoFrame of exactly 4 bytes", 8, 61, {4, 0, 9, 0},
         [](CTag* t) {
             auto* tag = static_cast<CVideoFrameTag*>(t);
             EXPECT_EQ(tag->m_StreamID, 4);
             EXPECT_EQ(tag->m_FrameNum, 9);
             EXPECT_TRUE(tag->m_VideoData->IsEmpty());
         },
         {}},
        {"VideoFrame with a packet", 8, 61, {4, 0, 9, 0, 0x12, 0x34, 0x56},
         [](CTag* t) {
             auto* tag = static_cast<CVideoFrameTag*>(t);
             EXPECT_EQ(tag->GetCharacterId(), 4u);
             EXPECT_EQ(tag->m_VideoData->m_Data->GetSize(), 3u);
         },
         {},
         "object = CVideoFrameTag\n  code = 61\n  stream id = 4\n  frame = 9\n  video data = CDumpItem\n"
         "    data = 3 bytes: 12 34 56\n"},
    };
    for (const TagVector& v : vectors)
        ExpectTagVector(v);
}

// Reserved bits that are not 0 are reported and written back; bodies too short for
// their fields keep their bytes.
TEST(SoundsVideo, ReservedBitsAndShortBodiesAreKept)
{
    // reserved is the value the single report must carry, with -1 meaning no report is expected;
    // kept says whether the tag holds its original body. In every case the body must be written
    // back unchanged.
    struct Case { std::uint16_t code; Bytes body; int reserved; bool kept; };
    // 0x85 differs from 0x05 only in its top bit, which lands in the five-bit reserved field as
    // 16. The top two bits of 0xC0 give StartSound reserved 3, and the top four bits of 0xF2 give
    // the stream head reserved 15.
    const Case cases[] = {
        {15, {3, 0, 0xC0}, 3, false},                       // StartSound, reserved bits 3
        {18, {0xF2, 0x1A, 0x00, 0x04}, 15, false},          // stream head, reserved 15
        {60, {4, 0, 12, 0, 64, 0, 48, 0, 0x85, 0x02}, 16, false},
        {61, {4, 0, 9}, -1, true},                          // VideoFrame of 3 bytes
        {18, {0x0E, 0x2E, 0x40, 0x02}, -1, true},           // MP3 stream head without latency seek
        {15, {3, 0, 0x08, 1, 0}, -1, true},                 // in point cut short
    };
    for (const Case& c : cases) {
        auto movie = ReadTag(8, c.code, c.body);
        CTag* tag = FirstTag<CTag>(*movie);
        ASSERT_NE(tag, nullptr);
        if (c.reserved >= 0) {
            ASSERT_EQ(movie->sink.Count(kReserved), 1) << movie->Reports();
            EXPECT_EQ(movie->sink.Reports().front().value, c.reserved);
        }
        EXPECT_EQ(tag->HasOriginalBody(), c.kept) << c.code;
        EXPECT_EQ(WrittenBody(*movie, c.code), c.body) << c.code;
        // The describer shows a video stream's reserved bits after its codec.
        if (c.code == 60) {
            // The describer text in the vector table, where the reserved bits are 0, has no
            // reserved line at all.
            EXPECT_NE(DescribeObject(tag).find("  codec = 2\n  reserved = 16\n"), std::string::npos);
        }
    }
}

// Values that do not fit their fields fail the write instead of being cut.
TEST(SoundsVideo, ValuesTooWideForTheirFieldsAreRefused)
{
    Document doc;
    CSoundStreamHeadTag head(&doc.swf, kAnyStyle);
    bool ok = true;
    // A fresh stream head writes successfully, so each later failure comes from the field just
    // changed.
    Written(head, &ok);
    EXPECT_TRUE(ok);
    // 70000 is more than a stream head's 16-bit sample count can hold.
    head.m_SoundParameters->m_SampleCount = 70000;
    Written(head, &ok);
    EXPECT_FALSE(ok);
    head.m_SoundParameters->m_SampleCount = 1;
    // Format 16 needs five bits, but the format field holds values up to 15.
    head.m_SoundParameters->m_Format = 16;
    Written(head, &ok);
    EXPECT_FALSE(ok);
    CDefineVideoStreamTag video(&doc.swf, kAnyStyle);
    // A default video stream writes ten zero bytes: id, frames, width, height, the flags byte and
    // the codec.
    EXPECT_EQ(Written(video, &ok), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(ok);
    // Deblocking has two bits, so 4 is refused.
    video.m_Deblocking = 4;
    Written(video, &ok);
    EXPECT_FALSE(ok);
    // Each refused write is reported, so at least the three failures above appear.
    EXPECT_GE(doc.sink.Count(kItemWriteFailed), 3);
}

TEST(SoundsVideo, CopiesAreDeepAndCarryTheCountWidth)
{
    Document doc;
    CSoundInfoItem info(&doc.swf, kAnyStyle);
    info.m_HasLoops = 1;
    info.m_LoopCount = 4;
    // The envelope is created and given one point before the copy; clearing it on the original
    // afterwards shows that the copy has its own envelope.
    info.SetHasEnvelope(true);
    info.m_Envelope->Add(0);
    auto copy = info.Copy<CSoundInfoItem>(&doc.swf, kAnyStyle);
    info.SetHasEnvelope(false);
    ASSERT_NE(copy->m_Envelope, nullptr);
    EXPECT_EQ(copy->m_Envelope->GetSize(), 1);
    // 0x0C holds the envelope and loop flags, 04 00 is the loop count, 1 is the point count, and
    // eight zero bytes are the default point.
    EXPECT_EQ(Written(*copy), (Bytes{0x0C, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));

    // A DefineSound given a stream head's parameters writes a 16-bit count.
    CDefineSoundTag sound(&doc.swf, kAnyStyle);
    CSoundStreamHeadTag head(&doc.swf, kAnyStyle);
    head.m_SoundParameters->m_SampleCount = 0x0102;
    sound.SetAudioData(nullptr);
    sound.m_AudioData->SetSoundParameters(head.m_SoundParameters.get());
    // Id 0 and flags 0 are followed by the count 0x0102 as 02 01 in two bytes, where a DefineSound
    // read from a body takes four.
    EXPECT_EQ(Written(sound), (Bytes{0, 0, 0, 0x02, 0x01}));
}

// Movies made by an independent encoder, with video, MP3 stream sound and JPEG
// frames, decode to the same media after a round trip.
TEST(SoundsVideo, EncoderMadeMoviesDecodeTheSameAfterARoundTrip)
{
    ASSERT_TRUE(RequireTool("ffmpeg", "ffmpeg"));
    TempDir dir;
    // One movie has FLV1 video and MP3 sound at 22050 Hz, the other has MJPEG frames; both hold
    // one second of the test source at 12 frames per second.
    const std::vector<std::vector<std::string>> encodings = {
        {"-f", "lavfi", "-i", "testsrc=s=64x48:r=12:d=1", "-f", "lavfi", "-i", "sine=d=1", "-c:v", "flv1", "-c:a",
         "libmp3lame", "-ar", "22050"},
        {"-f", "lavfi", "-i", "testsrc=s=64x48:r=12:d=1", "-c:v", "mjpeg"},
    };
    for (const auto& encoding : encodings) {
        const auto in = dir / "in.swf";
        std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y"};
        argv.insert(argv.end(), encoding.begin(), encoding.end());
        argv.push_back(in.string());
        const auto made = RunCommand(argv);
        ASSERT_EQ(made.status, 0) << made.err;
        const Bytes movie = testing_support::ReadBytes(in);
        ReadMovie read(movie);
        ASSERT_TRUE(read.ok) << read.Reports();
        int typed = 0;
        for (int i = 0; i < read.swf->m_Tags->GetSize(); ++i) {
            const CTag* tag = read.swf->m_Tags->GetTag(i);
            // Every tag must be typed and written from its fields, not kept as its original body.
            EXPECT_NE(tag->GetClassID(), ID_CUnKnownTag) << "code " << tag->m_TagCode;
            EXPECT_FALSE(tag->HasOriginalBody()) << "code " << tag->m_TagCode;
            ++typed;
        }
        EXPECT_GT(typed, 12);
        Bytes written;
        std::string why;
        // written receives the movie as it was written back.
        ASSERT_TRUE(testing_support::RoundTripsIdempotently(movie, why, &written)) << why;
        const auto out = dir / "out.swf";
        testing_support::WriteBytes(out, written);
        // framemd5 prints a checksum for each decoded frame of each stream, so equal output means
        // the media decoded the same.
        const auto before = RunCommand({"ffmpeg", "-v", "error", "-i", in.string(), "-f", "framemd5", "-"});
        const auto after = RunCommand({"ffmpeg", "-v", "error", "-i", out.string(), "-f", "framemd5", "-"});
        ASSERT_EQ(before.status, 0) << before.err;
        ASSERT_EQ(after.status, 0) << after.err;
        // Guards against an empty or failed decode matching trivially.
        EXPECT_GT(before.out.size(), 200u);
        EXPECT_EQ(before.out, after.out) << encoding.back();
    }
}
