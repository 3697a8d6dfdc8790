/*
 * Builds the byte stream of an embedded FLV video and copies it out on Write. EncodeVideo picks
 * the video tags that carry data, checks that each lies inside the video's buffer and sums their
 * sizes. Encode then writes, through the little-endian CBytes appender, a head with codec, picture
 * size and duration between fixed blocks, an index entry per frame, the total data size, the
 * frames' bytes and a closing block. The stream is built whole in a local vector and only then
 * moved into m_Payload.
 */
#include "fla/media/FlvMediaVideoStreamData.h"
#include "fla/media/ParametrizedFactory.h"

#include "media/codecs/FlvVideo.h"

#include <cstring>

namespace Fla {

namespace {

// Three zero bytes, the doubles 12.0 and 44100.0, the longs 16 and 2.
constexpr std::uint8_t kBlockA[27] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28, 0x40, 0x00, 0x00, 0x00,
                                      0x00, 0x80, 0x88, 0xE5, 0x40, 0x10, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00};
constexpr std::uint8_t kBlockB[31] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x32,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,
                                      0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
constexpr std::uint8_t kBlockD[9] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// Written after the streams of the two VP6 codecs only.
constexpr std::uint8_t kBlockE[12] = {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00};

constexpr std::uint32_t kKeyFrameType = 1;

// Appends to a vector it does not own, every multi-byte value little-endian; the vector must
// outlive the appender.
class CBytes {
public:
    explicit CBytes(std::vector<std::uint8_t>& bytes) : m_Bytes(bytes) {}

    void Byte(std::uint8_t value) { m_Bytes.push_back(value); }
    // Low byte first: 0x12345678 appends 78 56 34 12.
    void Long(std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            m_Bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    // Copies the double's 64 bits into an integer and writes the low 32 bits, then the high, so
    // the eight bytes come out in the order Long uses.
    void Double(double value)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Long(static_cast<std::uint32_t>(bits));
        Long(static_cast<std::uint32_t>(bits >> 32));
    }
    void Append(const std::uint8_t* data, std::size_t size) { m_Bytes.insert(m_Bytes.end(), data, data + size); }

private:
    std::vector<std::uint8_t>& m_Bytes;
};

} // namespace

std::unique_ptr<CMediaData<CMediaVideoStream>> CFlvMediaVideoStreamData::Create(const CMediaData<CMediaVideoStream>* prototype)
{
    return CreatePayload<CFlvMediaVideoStreamData>(prototype);
}

bool CFlvMediaVideoStreamData::EncodeVideo(const Media::CFlvVideo* video)
{
    // Cleared first, so every early return leaves the payload empty.
    m_Payload.Clear();
    if (video == nullptr)
        return false;

    // The frames that carry data; each lies in the video's buffer after its header byte.
    std::vector<const Media::CFlvVideoFrame*> frames;
    std::uint64_t dataSize = 0;
    for (const auto& frame : video->GetFrames()) {
        if (frame->GetFrameKind() != Media::CFlvFrame::KindVideo || frame->GetSize() == 0)
            continue;
        // A frame's data runs from its offset for size - 1 bytes, so offset 10 and size 5 need a
        // buffer of at least 14 bytes; the sum is taken in 64 bits so it cannot wrap.
        if (std::uint64_t{frame->GetOffset()} + frame->GetSize() - 1 > video->GetDataSize())
            return false;
        frames.push_back(static_cast<const Media::CFlvVideoFrame*>(frame.get()));
        dataSize += frame->GetSize() - 1;
    }
    // The total is written as one 32-bit long and the index offsets are 32-bit, so a larger sum is
    // refused.
    if (dataSize > 0xFFFFFFFFu)
        return false;
    Encode(video->GetCodecId(), static_cast<std::uint32_t>(video->GetWidth()), static_cast<std::uint32_t>(video->GetHeight()),
           video->GetDuration(), frames, video->GetData(), dataSize);
    return true;
}

void CFlvMediaVideoStreamData::EncodeNoFrames(std::int32_t codec, std::uint32_t width, std::uint32_t height)
{
    Encode(codec, width, height, 0.0, {}, nullptr, 0);
}

void CFlvMediaVideoStreamData::Encode(std::int32_t codec, std::uint32_t width, std::uint32_t height, double duration,
                                      const std::vector<const Media::CFlvVideoFrame*>& frames, const std::uint8_t* data,
                                      std::uint64_t dataSize)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(dataSize + 17 * frames.size() + 128));
    CBytes out(bytes);
    out.Byte(2);
    out.Byte(static_cast<std::uint8_t>(codec));
    out.Append(kBlockA, sizeof kBlockA);
    out.Long(width);
    out.Long(height);
    out.Double(duration);
    out.Append(kBlockB, sizeof kBlockB);
    // Offsets count from the start of the frame data: frames of sizes 5 and 9 get entries with
    // offset 0, length 4 and offset 4, length 8, and the data size written after the index is 12.
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Entries are separated by a byte 1; the list ends with the byte 0 written after the loop.
        if (i > 0)
            out.Byte(1);
        const std::uint32_t length = frames[i]->GetSize() - 1;
        out.Long(offset);
        out.Long(length);
        out.Long(1);
        out.Long(static_cast<std::uint32_t>(frames[i]->GetFrameType()) == kKeyFrameType ? 5 : 4);
        offset += length;
    }
    out.Byte(0);
    out.Long(static_cast<std::uint32_t>(dataSize));
    // Frame bytes follow in index order, so each entry's offset points at its own frame.
    for (const Media::CFlvVideoFrame* frame : frames)
        out.Append(data + frame->GetOffset(), frame->GetSize() - 1);
    out.Append(kBlockD, sizeof kBlockD);
    if (codec == Media::CFlvVideoFrame::CodecVp6 || codec == Media::CFlvVideoFrame::CodecVp6Alpha)
        out.Append(kBlockE, sizeof kBlockE);
    m_Payload.m_Buffer = std::move(bytes);
}

void CFlvMediaVideoStreamData::Write(CStream& out) const
{
    out.WriteBytes(m_Payload.m_Buffer.data(), m_Payload.m_Buffer.size());
}

} // namespace Fla
