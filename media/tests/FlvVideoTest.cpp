/*
 * Checks the FLV reader against two kinds of file: files ffmpeg writes, judged by ffprobe, and
 * files BuildFlv assembles from tag bodies made by the Video and Audio helpers below. Each check
 * loads into a CFlvVideo and reads back frames, picture size, codec id, duration, the first audio
 * frame and the shared data buffer, whose frame offsets run on one after another. Files that end
 * between tags must load. Malformed ones must fail while holding a stated number of frames. The
 * last test reads and writes the single header byte of a lone audio or video frame.
 */
#include "media/codecs/FlvVideo.h"

#include "media/tests/MediaFixtures.h"

#include <gtest/gtest.h>

using namespace testing_support;
using namespace media_fixtures;
using Media::CFlvAudioFrame;
using Media::CFlvFrame;
using Media::CFlvVideo;
using Media::CFlvVideoFrame;

namespace {

// The reader starts wherever the stream stands, so seeking to at first lets the prefixed case pass
// 5 and skip five leading bytes.
bool Load(CFlvVideo& video, const Bytes& bytes, long at = 0)
{
    CMemoryStream stream;
    stream.m_Buffer = bytes;
    stream.Seek(at, CStream::Begin);
    return video.LoadFromStream(&stream);
}

// A Sorenson H.263 picture header with the given size code (and explicit size for codes
// 0 and 1), followed by a few bytes of picture data.
Bytes H263(int code, int width = 0, int height = 0)
{
    // For codes above 1 the fields add to 17+5+8+3+11 = 44 bits, so the writer pads a sixth byte
    // with zero bits. Code 0 adds 16 bits (60 bits, 8 bytes) and code 1 adds 32 (76 bits, 10
    // bytes).
    BitWriter w;
    w.Put(1, 17);   // picture start code
    w.Put(0, 5);    // version
    w.Put(7, 8);    // temporal reference
    w.Put(static_cast<std::uint32_t>(code), 3);
    if (code == 0) {
        w.Put(static_cast<std::uint32_t>(width), 8);
        w.Put(static_cast<std::uint32_t>(height), 8);
    } else if (code == 1) {
        w.Put(static_cast<std::uint32_t>(width), 16);
        w.Put(static_cast<std::uint32_t>(height), 16);
    }
    w.Put(0x2A5, 11);
    return w.Get();
}

// Tag type 9 holds video; the tests read type 8 tags as audio and the type 18 tag as a plain
// frame.
FlvTag Video(std::uint8_t header, const Bytes& payload)
{
    Bytes body = {header};
    body.insert(body.end(), payload.begin(), payload.end());
    return {9, body};
}

// The body is the header byte plus bytes filler bytes, so the frame's size is bytes + 1:
// Audio(0x2F, 11) reads back as 12.
FlvTag Audio(std::uint8_t header, std::size_t bytes = 20)
{
    Bytes body = {header};
    body.resize(bytes + 1, 0x33);
    return {8, body};
}

// The high nibble is read back as the frame type and the low nibble as the codec id, so this is
// frame type 1 of codec 2. 0x22 is frame type 2 of the same codec, as 0x24 gives type 2 and codec
// 4 in the header-byte test.
constexpr std::uint8_t kSorensonKey = 0x12;

} // namespace

TEST(FlvVideo, AgreesWithFfprobeOnFfmpegFiles)
{
    if (!RequireTool("ffmpeg", "ffmpeg") || !RequireTool("ffprobe", "ffmpeg"))
        return;
    TempDir dir;
    struct Case {
        int width, height;
        const char* codec;
        int codecId;
    };
    // The reader must report codec id 2 for ffmpeg's flv encoder, 3 for flashsv and 6 for
    // flashsv2. 200x100 and 400x300 match none of the fixed sizes the tests give for H.263 codes 2
    // to 6, so they take the explicit-size path.
    const Case cases[] = {{352, 288, "flv", 2}, {176, 144, "flv", 2}, {128, 96, "flv", 2}, {320, 240, "flv", 2},
                          {160, 120, "flv", 2}, {200, 100, "flv", 2}, {400, 300, "flv", 2},
                          {96, 64, "flashsv", 3}, {100, 60, "flashsv2", 6}};
    // One ffmpeg run writes every file: each picture size alone and with a sound
    // (ADPCM and MP3 in turn).
    std::vector<std::string> args;
    for (const Case& c : cases)
        args.insert(args.end(), {"-f", "lavfi", "-i",
                                 "testsrc=size=" + std::to_string(c.width) + "x" + std::to_string(c.height) + ":rate=12:duration=1"});
    // The picture inputs take indexes 0 to 8, so the sine pair is input 9.
    const std::string sound = std::to_string(std::size(cases));
    args.insert(args.end(), {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(440*2*PI*t)|0.3*sin(660*2*PI*t):s=22050:d=1"});
    std::vector<std::filesystem::path> files;
    // Case i writes files 2i (picture alone) and 2i + 1 (with sound), hence cases[f / 2] below.
    // Even i use ADPCM, odd i MP3, and i divisible by 3 is mono: case 0 is mono ADPCM, case 1
    // stereo MP3.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string input = std::to_string(i);
        files.push_back(dir / ("v" + input + ".flv"));
        args.insert(args.end(), {"-map", input, "-c:v", cases[i].codec, files.back().string()});
        files.push_back(dir / ("va" + input + ".flv"));
        args.insert(args.end(), {"-map", input, "-map", sound, "-c:v", cases[i].codec, "-c:a",
                                 i % 2 ? "libmp3lame" : "adpcm_swf", "-ac", i % 3 ? "2" : "1",
                                 files.back().string()});
    }
    ASSERT_TRUE(Ffmpeg(args));

    for (std::size_t f = 0; f < files.size(); ++f) {
        const Case& c = cases[f / 2];
        SCOPED_TRACE(files[f].filename().string());
        CFlvVideo video;
        ASSERT_TRUE(video.LoadFromFile(files[f].string()));

        const ProbeResult probe = Ffprobe(files[f]);
        std::size_t videoPackets = 0, audioPackets = 0;
        // Any packet that is not video counts as audio, as the files hold at most those two
        // streams.
        for (const auto& packet : probe.packets)
            (packet.at("codec_type") == "video" ? videoPackets : audioPackets)++;
        std::size_t videoTags = 0, audioTags = 0, otherTags = 0;
        for (const auto& frame : video.GetFrames())
            (frame->GetFrameKind() == CFlvFrame::KindVideo ? videoTags
             : frame->GetFrameKind() == CFlvFrame::KindAudio ? audioTags : otherTags)++;
        EXPECT_EQ(videoTags, videoPackets);
        EXPECT_EQ(audioTags, audioPackets);
        EXPECT_EQ(otherTags, 1u);   // the metadata tag
        // With no rate set, the duration is the video tag count over 12, whatever ffmpeg's
        // timestamps say.
        EXPECT_DOUBLE_EQ(video.GetDuration(), double(videoTags) / 12.0);
        // Frames of a movie keep its time; a rate that is none keeps the default.
        video.SetFrameRate(25.0);
        EXPECT_DOUBLE_EQ(video.GetDuration(), double(videoTags) / 25.0);
        video.SetFrameRate(0.0);
        EXPECT_DOUBLE_EQ(video.GetDuration(), double(videoTags) / 12.0);
        EXPECT_EQ(video.GetCodecId(), c.codecId);

        for (const auto& stream : probe.streams) {
            if (stream.at("codec_type") == "video") {
                EXPECT_EQ(video.GetWidth(), std::stoi(stream.at("width")));
                EXPECT_EQ(video.GetHeight(), std::stoi(stream.at("height")));
            } else {
                // Only the first audio frame's header is compared: sound format 2 for MP3 and 1
                // for ADPCM, plus rate and channels.
                const CFlvAudioFrame& audio = video.GetFirstAudioFrame();
                EXPECT_EQ(audio.GetSoundFormat(), stream.at("codec_name") == "mp3" ? 2 : 1);
                EXPECT_EQ(audio.GetSampleRate(), std::stoul(stream.at("sample_rate")));
                EXPECT_EQ(audio.IsStereo(), stream.at("channels") == "2");
            }
        }
        if (audioTags == 0) {
            EXPECT_EQ(video.GetFirstAudioFrame().GetSoundFormat(), -1);
        }

        // The data buffer holds every payload without the audio and video header bytes.
        std::uint64_t total = 0;
        // Each frame must start where the previous frame's stored bytes end: the script tag stores
        // its whole size, every audio or video tag one byte less.
        for (const auto& frame : video.GetFrames()) {
            EXPECT_EQ(frame->GetOffset(), total);
            total += frame->GetSize() - (frame->GetFrameKind() == CFlvFrame::KindOther ? 0 : 1);
        }
        EXPECT_EQ(video.GetDataSize(), total);
    }
}

TEST(FlvVideo, CorpusEmbeddedVideoAsTheConversionBuildsIt)
{
    if (!RequireTool("ffprobe", "ffmpeg"))
        return;
    constexpr int kDefineVideoStream = 60;
    constexpr int kVideoFrame = 61;
    const auto movie = CorpusPath("swf-tags/DefineVideoStream.swf");
    const auto streams = SwfTagBodies(movie, kDefineVideoStream);
    ASSERT_EQ(streams.size(), 1u);
    // Id, frame count, width, height, flags, codec.
    const Bytes& head = streams[0];
    ASSERT_EQ(head.size(), 10u);
    // Width and height are little-endian 16-bit fields at bytes 4-5 and 6-7 of the 10-byte body;
    // the codec id is the last byte.
    const int width = head[4] | head[5] << 8;
    const int height = head[6] | head[7] << 8;
    const std::uint8_t codec = head[9];
    std::vector<FlvTag> tags;
    // Each frame body loses its first four bytes and gains header byte 0x10 | codec, which is
    // frame type 1 with the stream's codec.
    for (const Bytes& frame : SwfTagBodies(movie, kVideoFrame))
        tags.push_back(Video(static_cast<std::uint8_t>(0x10 | codec), Bytes(frame.begin() + 4, frame.end())));
    ASSERT_EQ(tags.size(), 4u);

    TempDir dir;
    const auto flv = dir / "embedded.flv";
    WriteBytes(flv, BuildFlv(tags));
    CFlvVideo video;
    ASSERT_TRUE(video.LoadFromFile(flv.string()));
    EXPECT_EQ(video.GetWidth(), width);
    EXPECT_EQ(video.GetHeight(), height);
    EXPECT_EQ(video.GetCodecId(), codec);
    // Four video tags at the default 12 a second; BuildFlv spaces timestamps 40 apart, so the
    // duration does not come from them.
    EXPECT_DOUBLE_EQ(video.GetDuration(), 4.0 / 12.0);
    const ProbeResult probe = Ffprobe(flv);
    ASSERT_EQ(probe.streams.size(), 1u);
    EXPECT_EQ(video.GetWidth(), std::stoi(probe.streams[0].at("width")));
    EXPECT_EQ(video.GetHeight(), std::stoi(probe.streams[0].at("height")));
    EXPECT_EQ(probe.packets.size(), 4u);
}

TEST(FlvVideo, PictureSizeByCodec)
{
    auto vp6 = [](std::uint8_t crop, bool alpha, Bytes frame) {
        // The alpha variant puts a 24-bit offset to its alpha data after the crop byte.
        Bytes payload = alpha ? Bytes{crop, 0, 0, 9} : Bytes{crop};
        payload.insert(payload.end(), frame.begin(), frame.end());
        return payload;
    };
    struct Case {
        const char* name;
        std::vector<FlvTag> tags;
        int width, height;
        int codec;
    };
    // Codes 2, 4 and 6 name fixed sizes. Codes 0 and 1 carry the size in the header: 0xA0 x 0x78
    // is 160 x 120 in 8 bits, while 400 x 300 needs 16.
    const Case cases[] = {
        {"H.263 code 2", {Video(kSorensonKey, H263(2))}, 352, 288, 2},
        {"H.263 code 4", {Video(kSorensonKey, H263(4))}, 128, 96, 2},
        {"H.263 code 6", {Video(0x22, H263(6))}, 160, 120, 2},
        {"H.263 8-bit size", {Video(kSorensonKey, H263(0, 0xA0, 0x78))}, 160, 120, 2},
        {"H.263 16-bit size", {Video(kSorensonKey, H263(1, 400, 300))}, 400, 300, 2},
        // The first video tag with a payload decides; later ones change nothing.
        {"first payload decides", {Audio(0x2F), Video(kSorensonKey, {}), Video(kSorensonKey, H263(4)), Video(kSorensonKey, H263(2))},
         128, 96, 2},
        {"screen video", {Video(0x13, {0x31, 0x40, 0x20, 0xF0, 0x00})}, 320, 240, 3},
        {"screen video 2", {Video(0x16, {0x10, 0x64, 0x10, 0x3C})}, 100, 60, 6},
        // VP6: macroblock rows and columns less the crop; where they sit depends on the header.
        {"VP6 simple profile", {Video(0x14, vp6(0x08, false, {0x00, 0x30, 0x00, 0x40, 15, 20, 15, 20}))}, 320, 232, 4},
        {"VP6 advanced profile", {Video(0x14, vp6(0x40, false, {0x00, 0x36, 9, 11, 9, 11}))}, 172, 144, 4},
        {"VP6 alpha", {Video(0x15, vp6(0x00, true, {0x00, 0x36, 4, 5, 4, 5}))}, 80, 64, 5},
        {"VP6 inter frame first", {Video(0x24, vp6(0, false, {0x80, 0x00})), Video(0x14, vp6(0, false, {0x00, 0x36, 2, 3}))},
         48, 32, 4},
        // A codec whose picture size this model does not read keeps 0 and loads.
        {"AVC", {Video(0x17, {0x00, 0x00, 0x00, 0x00, 0x01, 0x64})}, 0, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFlvVideo video;
        ASSERT_TRUE(Load(video, BuildFlv(c.tags)));
        EXPECT_EQ(video.GetWidth(), c.width);
        EXPECT_EQ(video.GetHeight(), c.height);
        EXPECT_EQ(video.GetCodecId(), c.codec);
    }
}

TEST(FlvVideo, TagsDurationAndFirstAudio)
{
    std::vector<FlvTag> tags;
    // Twenty-four video tags, each followed by an audio tag when i is 1, 4, 7, ... 22 (eight of
    // them); the limit of 40 stops none, as the list peaks at 32.
    for (int i = 0; i < 24; ++i) {
        tags.push_back(Video(i == 0 ? kSorensonKey : 0x22, H263(5)));
        if (i % 3 == 1 && tags.size() < 40)
            tags.push_back(Audio(i == 1 ? 0x2F : 0x10, 10 + static_cast<std::size_t>(i)));
    }
    // With these two audio tags and the script tag put first, the reader holds 1 + 24 + 10 = 35
    // frames.
    tags.push_back(Audio(0x10));
    tags.push_back(Audio(0x10));
    tags.insert(tags.begin(), {18, ToBytes("script data payload")});
    CFlvVideo video;
    ASSERT_TRUE(Load(video, BuildFlv(tags)));
    EXPECT_EQ(video.GetFrames().size(), 1u + 24u + 10u);
    // 24 video tags over the default 12 a second make 2.0; audio and script tags add nothing.
    // H263(5) gives 320x240.
    EXPECT_DOUBLE_EQ(video.GetDuration(), 2.0);
    EXPECT_EQ(video.GetWidth(), 320);
    EXPECT_EQ(video.GetHeight(), 240);

    // The first audio tag, byte 0x2F: MP3, 44100 Hz, 16-bit, stereo.
    const CFlvAudioFrame& audio = video.GetFirstAudioFrame();
    EXPECT_EQ(audio.GetSoundFormat(), 2);
    EXPECT_EQ(audio.GetSampleRate(), 44100u);
    EXPECT_TRUE(audio.Is16Bit());
    EXPECT_TRUE(audio.IsStereo());
    // The first audio tag is Audio(0x2F, 11): eleven filler bytes plus the header byte make 12.
    EXPECT_EQ(audio.GetSize(), 12u);

    // The script tag is a plain frame whose whole payload is in the data buffer.
    const CFlvFrame& script = *video.GetFrames()[0];
    EXPECT_EQ(script.GetFrameKind(), CFlvFrame::KindOther);
    EXPECT_EQ(script.GetOffset(), 0u);
    EXPECT_EQ(std::string(video.GetData(), video.GetData() + script.GetSize()), "script data payload");
    const auto& first = static_cast<const CFlvVideoFrame&>(*video.GetFrames()[1]);
    EXPECT_EQ(first.GetFrameType(), 1);
    EXPECT_EQ(first.GetCodecId(), 2);
    // The script frame stores all 19 bytes of its text from offset 0, so the first video frame
    // begins at 19.
    EXPECT_EQ(first.GetOffset(), script.GetSize());

    // Only audio: no size, no duration.
    CFlvVideo sound;
    ASSERT_TRUE(Load(sound, BuildFlv({Audio(0x2F), Audio(0x2F)})));
    EXPECT_EQ(sound.GetWidth(), 0);
    EXPECT_EQ(sound.GetHeight(), 0);
    EXPECT_DOUBLE_EQ(sound.GetDuration(), 0.0);
    EXPECT_EQ(sound.GetFirstAudioFrame().GetSoundFormat(), 2);

    // A second load replaces everything.
    ASSERT_TRUE(Load(video, BuildFlv({Video(kSorensonKey, H263(3))})));
    EXPECT_EQ(video.GetFrames().size(), 1u);
    EXPECT_EQ(video.GetWidth(), 176);
    EXPECT_EQ(video.GetFirstAudioFrame().GetSoundFormat(), -1);
    EXPECT_DOUBLE_EQ(video.GetDuration(), 1.0 / 12.0);
    EXPECT_FALSE(video.SaveToStream(nullptr));
}

TEST(FlvVideo, HeaderAndEndOfData)
{
    // plain is 9 header bytes, a 4-byte previous size, then each tag as 11 header bytes, body and
    // 4-byte previous size. The video body is 7 bytes (header byte plus 6 of H263(4)) and the
    // audio body 21, so 71 bytes in all.
    const Bytes plain = BuildFlv({Video(kSorensonKey, H263(4)), Audio(0x2F)});
    // A header of 16 bytes skips 7 after the usual 9.
    CFlvVideo video;
    ASSERT_TRUE(Load(video, BuildFlv({Video(kSorensonKey, H263(4)), Audio(0x2F)}, 16)));
    EXPECT_EQ(video.GetFrames().size(), 2u);
    EXPECT_EQ(video.GetWidth(), 128);

    // The header size counts from where the file starts in the stream.
    Bytes prefixed = {1, 2, 3, 4, 5};
    prefixed.insert(prefixed.end(), plain.begin(), plain.end());
    ASSERT_TRUE(Load(video, prefixed, 5));
    EXPECT_EQ(video.GetFrames().size(), 2u);

    // The data may end anywhere between tags, even inside a tag header.
    for (std::size_t cut : {plain.size() - 4, plain.size() - 4 - 21 - 4 - 3, std::size_t(13), std::size_t(9)}) {
        const Bytes shorter(plain.begin(), plain.begin() + static_cast<long>(cut));
        CFlvVideo v;
        EXPECT_TRUE(Load(v, shorter)) << cut;
    }
}

TEST(FlvVideo, MalformedFilesFailCleanly)
{
    auto withSize = [](Bytes flv, std::size_t tagAt, std::uint32_t size) {
        flv[tagAt + 1] = static_cast<std::uint8_t>(size >> 16);
        flv[tagAt + 2] = static_cast<std::uint8_t>(size >> 8);
        flv[tagAt + 3] = static_cast<std::uint8_t>(size);
        return flv;
    };
    const Bytes good = BuildFlv({Video(kSorensonKey, H263(4)), Audio(0x2F)});
    constexpr std::size_t firstTag = 13;
    // Width fills bits 33-40 and height bits 41-48, so cut to 6 bytes (48 bits) the height lacks
    // its last bit.
    const Bytes explicitSize = H263(0, 10, 10);
    Bytes farHeader = good;
    // Byte 8 is the low byte of the big-endian header size 9, so the size becomes 255, past the
    // 71-byte file.
    farHeader[8] = 0xFF;
    Bytes notFlv = good;
    notFlv[0] = 'G';
    struct Case {
        const char* name;
        Bytes file;
        std::size_t framesKept;
    };
    // framesKept is the frame count after failing: none when the file header is bad (wrong
    // signature, one byte short of 9, offset too far), the one tag when that tag is faulty, and
    // both when cutting 14 bytes takes the last previous size and 10 of the audio body's 21 bytes.
    const Case cases[] = {
        {"not FLV", notFlv, 0},
        {"eight bytes", Bytes(good.begin(), good.begin() + 8), 0},
        {"header size past the end", farHeader, 0},
        {"video tag of size 0", withSize(good, firstTag, 0), 1},
        {"audio tag of size 0", BuildFlv({{8, {}}}), 1},
        {"tag size past the end", withSize(good, firstTag, 0xFFFFFF), 1},
        {"payload cut short", Bytes(good.begin(), good.end() - 14), 2},
        {"payload too short for the picture size", BuildFlv({Video(kSorensonKey, {0, 0, 0x84})}), 1},
        {"H.263 8-bit size cut", BuildFlv({Video(kSorensonKey, Bytes(explicitSize.begin(), explicitSize.begin() + 6))}), 1},
        {"H.263 size code 7", BuildFlv({Video(kSorensonKey, H263(7))}), 1},
        {"VP6 key frame cut", BuildFlv({Video(0x14, {0x00, 0x00, 0x36, 4})}), 1},
        {"VP6 of no macroblocks", BuildFlv({Video(0x14, {0x00, 0x00, 0x36, 0, 5})}), 1},
        {"screen video cut", BuildFlv({Video(0x13, {0x31, 0x40, 0x20})}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFlvVideo video;
        EXPECT_FALSE(Load(video, c.file));
        EXPECT_EQ(video.GetFrames().size(), c.framesKept);
        EXPECT_LE(video.GetDataSize(), c.file.size());
    }
}

TEST(FlvFrame, HeaderBytesBothDirections)
{
    struct Case {
        std::uint8_t byte;
        int format;
        std::uint32_t rate;
        bool is16Bit;
        bool stereo;
    };
    // Each byte must decode to these fields, and writing the frame must give the same byte back.
    const Case audio[] = {{0x2F, 2, 44100, true, true}, {0x10, 1, 5500, false, false}, {0x06, 0, 11025, true, false},
                          {0x69, 6, 22050, false, true}, {0xBE, 11, 44100, true, false}};
    for (const Case& c : audio) {
        CMemoryStream in;
        in.m_Buffer = {c.byte};
        CFlvAudioFrame frame(0, 1);
        ASSERT_EQ(frame.ReadFrame(&in), 1);
        EXPECT_EQ(frame.GetSoundFormat(), c.format);
        EXPECT_EQ(frame.GetSampleRate(), c.rate);
        EXPECT_EQ(frame.Is16Bit(), c.is16Bit);
        EXPECT_EQ(frame.IsStereo(), c.stereo);
        CMemoryStream out;
        ASSERT_EQ(frame.WriteFrame(&out), 1);
        EXPECT_EQ(out.m_Buffer, Bytes{c.byte});
    }
    // 48000 Hz is none of the rates the cases read, and the write gives -1 with nothing in the
    // stream.
    CFlvAudioFrame odd;
    odd.SetFormat(2, 48000, true, true);
    CMemoryStream out;
    EXPECT_EQ(odd.WriteFrame(&out), -1);
    EXPECT_EQ(out.GetSize(), 0);

    CMemoryStream videoIn;
    videoIn.m_Buffer = {0x24};
    CFlvVideoFrame video(0, 1);
    ASSERT_EQ(video.ReadFrame(&videoIn), 1);
    EXPECT_EQ(video.GetFrameType(), 2);
    EXPECT_EQ(video.GetCodecId(), 4);
    CMemoryStream videoOut;
    ASSERT_EQ(video.WriteFrame(&videoOut), 1);
    EXPECT_EQ(videoOut.m_Buffer, Bytes{0x24});
    // The first read used videoIn's only byte, so reading again returns -1.
    EXPECT_EQ(video.ReadFrame(&videoIn), -1);

    // A plain frame has no header byte: it reads and writes 0 bytes, and its kind is -1, neither
    // audio nor video.
    CFlvFrame plain(3, 4);
    EXPECT_EQ(plain.ReadFrame(&videoIn), 0);
    EXPECT_EQ(plain.WriteFrame(&videoOut), 0);
    EXPECT_EQ(plain.GetFrameKind(), -1);
}
