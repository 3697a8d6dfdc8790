/*
 * Builds FLV files in memory, loads them with the FLV reader and checks the video payload the
 * document writes from them. The payload holds the frames of each video tag one after another,
 * with an index of where each lies; audio tags are left out, and picture size and duration come
 * from the video. With no video the payload stays empty, and a library item adopted from a payload
 * writes only its library record. Video makes tags, Flv joins them into a file and Load reads that
 * back.
 */
#include "fla/document/Fla.h"
#include "fla/media/FlvMediaVideoStreamData.h"
#include "fla/tests/support/RecordBytes.h"

#include "media/codecs/FlvVideo.h"

#include <gtest/gtest.h>

using namespace fla_testing;
using V = Fla::CStream::Version;

namespace {

struct Tag {
    std::uint8_t type;
    // type follows FLV: 9 for video, 8 for audio.
    Bytes body;   // the header byte of audio and video tags first
};

// An FLV file of these tags, each followed by its size.
Bytes Flv(const std::vector<Tag>& tags)
{
    Bytes file = Hex("464C56 01 01 00000009 00000000");
    for (const Tag& tag : tags) {
        const auto size = static_cast<std::uint32_t>(tag.body.size());
        // Each tag header is 11 bytes: type, body size as 24-bit big-endian, then seven zero bytes
        // of time and stream id; a 101-byte body gives 00 00 65.
        file.insert(file.end(), {tag.type, static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 8),
                                 static_cast<std::uint8_t>(size), 0, 0, 0, 0, 0, 0, 0});
        file.insert(file.end(), tag.body.begin(), tag.body.end());
        // After the body comes the whole tag's size, body plus 11 header bytes, big-endian: 112
        // for that 101-byte body.
        const std::uint32_t previous = size + 11;
        file.insert(file.end(), {static_cast<std::uint8_t>(previous >> 24), static_cast<std::uint8_t>(previous >> 16),
                                 static_cast<std::uint8_t>(previous >> 8), static_cast<std::uint8_t>(previous)});
    }
    return file;
}

// A video tag: header byte, then `size - 1` bytes starting with `data`, the rest a
// running count.
Tag Video(std::uint8_t header, std::size_t size, Bytes data = {})
{
    Bytes body = {header};
    body.insert(body.end(), data.begin(), data.end());
    // Each filler byte is the body's length at that point times 7, truncated to a byte; data
    // longer than size - 1 leaves the body longer than size.
    while (body.size() < size)
        body.push_back(static_cast<std::uint8_t>(body.size() * 7));
    return Tag{9, body};
}

std::unique_ptr<Media::CFlvVideo> Load(const Bytes& file)
{
    CMemoryStream stream;
    stream.Write(file.data(), static_cast<long>(file.size()));
    // Rewound so the reader starts at the file's first byte rather than after the written bytes.
    stream.Seek(0, CStream::Begin);
    auto video = std::make_unique<Media::CFlvVideo>();
    // A failed load is reported, but the video is still returned.
    EXPECT_TRUE(video->LoadFromStream(&stream));
    return video;
}

Bytes Little(std::uint32_t value)
{
    // Least significant byte first: Little(100) gives 64 00 00 00.
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 24)};
}

} // namespace

TEST(FlvVideoPayload, FramesAreIndexedAndStoredWithoutTheirHeaderByte)
{
    const Bytes blockA = Hex("000000 0000000000002840 0000000080 88E540 10000000 02000000");
    const Bytes blockB = Hex("0000000000 0100000000 32 000000000000000000 F03F 18 00000000000000 01");
    const Bytes blockD = Hex("010000000000000000");
    const Bytes blockE = Hex("00000000FFFEFF0000000000");
    struct Case {
        const char* name;
        std::uint8_t codec;
        Bytes keyData;   // tells the picture size
        std::uint32_t width, height;
        bool blockE;
    };
    // Sorenson: picture code 2 (352 x 288). VP6: no crop, 3 rows and 4 columns of macroblocks.
    for (const Case& c : {Case{"Sorenson", 2, Hex("000000 01 00"), 352, 288, false},
                          Case{"VP6", 4, Hex("00 00 00 0000 03 04"), 64, 48, true}}) {
        SCOPED_TRACE(c.name);
        // High nibble 1 marks a key frame and 2 an inter frame; the low nibble is the codec id, 2
        // or 4.
        const std::uint8_t key = static_cast<std::uint8_t>(0x10 | c.codec);
        const std::uint8_t inter = static_cast<std::uint8_t>(0x20 | c.codec);
        // An audio tag between the frames is not stored.
        const auto video = Load(Flv({Video(key, 101, c.keyData), Tag{8, Hex("2A 01 02 03")}, Video(inter, 51, Hex("00 80")),
                                     Video(inter, 21, Hex("00 80"))}));
        ASSERT_EQ(video->GetWidth(), static_cast<std::int32_t>(c.width));
        Fla::CFlvMediaVideoStreamData payload;
        ASSERT_TRUE(payload.EncodeVideo(video.get()));

        Bytes frames;
        for (const auto& frame : video->GetFrames())
            if (frame->GetFrameKind() == Media::CFlvFrame::KindVideo)
                frames.insert(frames.end(), video->GetData() + frame->GetOffset(),
                              video->GetData() + frame->GetOffset() + frame->GetSize() - 1);
        // 100 + 50 + 20 = 170.
        ASSERT_EQ(frames.size(), 170u);
        // One entry per video frame: its offset among the stored bytes (0, 100, 150), its size, 1,
        // then 5 for the first frame and 4 for the two after, with 01 between entries.
        const Bytes index = Join({Little(0), Little(100), Little(1), Little(5), Hex("01"), Little(100), Little(50), Little(1),
                                  Little(4), Hex("01"), Little(150), Little(20), Little(1), Little(4)});
        // Three video tags at twelve a second: 0.25 s.
        const Bytes expected = Join({Hex("02"), Bytes{c.codec}, blockA, Little(c.width), Little(c.height),
                                     Hex("000000000000D03F"), blockB, index, Hex("00"), Little(170), frames, blockD,
                                     c.blockE ? blockE : Bytes()});
        EXPECT_EQ(HexText(RecordBytes(payload, V::Version4)), HexText(expected));
    }
}

TEST(FlvVideoPayload, NoVideoGivesAnEmptyPayloadAndTheItemIsTheLibraryRecordAlone)
{
    Fla::CFlvMediaVideoStreamData payload;
    // Without a video the encoding fails and leaves no payload bytes.
    EXPECT_FALSE(payload.EncodeVideo(nullptr));
    EXPECT_TRUE(payload.GetPayload().empty());

    Fla::CFla document;
    // The list makes the payload, it is filled, and Adopt turns it into the library item.
    auto* adopted = document.m_Videos.Fabricate<Fla::CFlvMediaVideoStreamData>();
    ASSERT_TRUE(adopted->EncodeVideo(Load(Flv({Video(0x12, 10, Hex("000000 01 00"))})).get()));
    Fla::CMediaVideoStream* item = document.m_Videos.Adopt(adopted);
    ASSERT_NE(item, nullptr);
    item->m_Name = "Video 3";
    Fla::CMediaBits bits(nullptr);
    bits.m_Name = item->m_Name;
    bits.m_Entry.m_Timestamp = item->m_Entry.m_Timestamp;
    const Bytes bitsRecord = RecordBytes(bits, V::Version3);
    // The item's record is the media bits record with the same name and timestamp, less its last 8
    // bytes.
    EXPECT_EQ(RecordBytes(*item, V::Version3), Bytes(bitsRecord.begin(), bitsRecord.end() - 8));
}
