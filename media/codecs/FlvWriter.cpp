#include "media/codecs/FlvWriter.h"

#include <cmath>

namespace Media {

namespace {

enum CodecIds : std::uint8_t { kSorenson = 2, kScreen = 3, kVp6 = 4, kVp6Alpha = 5, kScreen2 = 6 };

// Bits most significant first; false once the data runs out.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> data) : m_Data(data) {}

    bool Read(int count, std::uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < count; ++i, ++m_Position) {
            if (m_Position >= m_Data.size() * 8)
                return false;
            value = value << 1 | ((m_Data[m_Position >> 3] >> (7 - (m_Position & 7))) & 1);
        }
        return true;
    }

private:
    std::span<const std::uint8_t> m_Data;
    std::size_t m_Position = 0;
};

// The picture type of a Sorenson H.263 picture header.
FlvFrameType SorensonType(std::span<const std::uint8_t> data)
{
    BitReader bits(data);
    std::uint32_t start = 0, skip = 0, size = 0, type = 0;
    if (!bits.Read(17, start) || start != 1 || !bits.Read(5 + 8, skip) || !bits.Read(3, size))
        return kFlvKeyFrame;
    if ((size == 0 && !bits.Read(16, skip)) || (size == 1 && !bits.Read(32, skip)) || !bits.Read(2, type))
        return kFlvKeyFrame;
    switch (type) {
    case 1: return kFlvInterFrame;
    case 2: return kFlvDisposableFrame;
    default: return kFlvKeyFrame;
    }
}

// The bits of a screen video 2 block's format byte that make the block depend on the
// frame before: only some rows coded (diff blocks), or its data compressed with the
// block of the previous key frame as the dictionary (prime previous).
constexpr std::uint8_t kHasDiffBlocks = 0x04;
constexpr std::uint8_t kZlibPrimePrevious = 0x01;

// Screen video: a frame that carries every block whole is a key frame; an empty block
// keeps the picture of the frame before, and so does a version-2 block that its own
// format byte says is coded against it.
FlvFrameType ScreenType(std::span<const std::uint8_t> data, bool secondVersion)
{
    BitReader bits(data);
    std::uint32_t blockWidth = 0, width = 0, blockHeight = 0, height = 0;
    if (!bits.Read(4, blockWidth) || !bits.Read(12, width) || !bits.Read(4, blockHeight) || !bits.Read(12, height))
        return kFlvKeyFrame;
    std::size_t at = 4;
    if (secondVersion) {
        // Reserved bits, then whether an image or palette follows; a palette's layout
        // is left unread.
        if (data.size() <= at || (data[at] & 1) != 0)
            return kFlvKeyFrame;
        ++at;
    }
    const std::uint32_t columns = (width + (blockWidth + 1) * 16 - 1) / ((blockWidth + 1) * 16);
    const std::uint32_t rows = (height + (blockHeight + 1) * 16 - 1) / ((blockHeight + 1) * 16);
    bool every = true;
    for (std::uint64_t block = 0; block < std::uint64_t{columns} * rows; ++block) {
        if (at + 2 > data.size())
            return kFlvKeyFrame;
        const std::size_t size = std::size_t{data[at]} << 8 | data[at + 1];
        every = every && size > 0;
        if (secondVersion && size > 0 && at + 2 < data.size() &&
            (data[at + 2] & (kHasDiffBlocks | kZlibPrimePrevious)) != 0)
            every = false;
        at += 2 + size;
    }
    return every ? kFlvKeyFrame : kFlvInterFrame;
}

// The frame mode bit of a VP6 frame; the alpha kind starts with the 24-bit offset of
// its alpha data.
FlvFrameType Vp6Type(std::span<const std::uint8_t> data, bool alpha)
{
    const std::size_t at = alpha ? 3 : 0;
    if (data.size() <= at)
        return kFlvKeyFrame;
    return (data[at] & 0x80) ? kFlvInterFrame : kFlvKeyFrame;
}

// The crop of a VP6 key frame: how far its macroblock grid exceeds the declared size,
// horizontally in the high nibble. 0 when the header does not tell.
std::uint8_t Vp6Adjustment(std::span<const std::uint8_t> data, bool alpha, std::uint32_t width,
                           std::uint32_t height)
{
    std::size_t at = alpha ? 3 : 0;
    if (data.size() < at + 2 || (data[at] & 0x80) != 0)
        return 0;
    const bool separated = (data[at] & 1) != 0;
    const int profile = (data[at + 1] >> 1) & 3;
    at += 2;
    if (separated || profile == 0)
        at += 2;
    if (data.size() < at + 2)
        return 0;
    const std::int64_t horizontal = std::int64_t{data[at + 1]} * 16 - width;
    const std::int64_t vertical = std::int64_t{data[at]} * 16 - height;
    if (horizontal < 0 || horizontal > 15 || vertical < 0 || vertical > 15)
        return 0;
    return static_cast<std::uint8_t>(horizontal << 4 | vertical);
}

void PutU32BE(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    WriteU24BE(out, v);
}

} // namespace

void WriteU24BE(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>((value >> 16) & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

FlvFrameType FlvFrameTypeOf(std::uint8_t codec, std::span<const std::uint8_t> data)
{
    switch (codec) {
    case kSorenson: return SorensonType(data);
    case kScreen: return ScreenType(data, false);
    case kScreen2: return ScreenType(data, true);
    case kVp6: return Vp6Type(data, false);
    case kVp6Alpha: return Vp6Type(data, true);
    default: return kFlvKeyFrame;
    }
}

FlvCodec FlvCodecOf(std::uint8_t id, std::uint32_t width, std::uint32_t height,
                    const std::vector<std::span<const std::uint8_t>>& frames)
{
    FlvCodec codec;
    codec.id = id & 15;
    if (codec.id != kVp6 && codec.id != kVp6Alpha)
        return codec;
    const bool alpha = codec.id == kVp6Alpha;
    for (std::span<const std::uint8_t> data : frames) {
        if (Vp6Type(data, alpha) == kFlvKeyFrame) {
            codec.adjustment = Vp6Adjustment(data, alpha, width, height);
            break;
        }
    }
    return codec;
}

double FlvFrameRate(double movieRate)
{
    return std::isfinite(movieRate) && movieRate > 0 ? movieRate : kDefaultFlvFrameRate;
}

std::uint32_t FlvTimestamp(double rate, std::uint64_t distance)
{
    const double stamp = std::floor(1000.0 / FlvFrameRate(rate) * static_cast<double>(distance));
    return stamp >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(stamp);
}

bool WriteFlvVideoTag(std::vector<std::uint8_t>& out, const FlvCodec& codec, std::span<const std::uint8_t> data,
                      std::uint32_t timestamp)
{
    const bool vp6Kind = codec.id == kVp6 || codec.id == kVp6Alpha;
    const std::size_t size = 1 + (vp6Kind ? 1 : 0) + data.size();
    if (size > kMaxFlvTagData)
        return false;
    out.push_back(9);
    WriteU24BE(out, static_cast<std::uint32_t>(size));
    WriteU24BE(out, timestamp);
    out.push_back(static_cast<std::uint8_t>(timestamp >> 24));
    WriteU24BE(out, 0);
    out.push_back(static_cast<std::uint8_t>(FlvFrameTypeOf(codec.id, data) << 4 | (codec.id & 15)));
    if (vp6Kind)
        out.push_back(codec.adjustment);
    out.insert(out.end(), data.begin(), data.end());
    PutU32BE(out, static_cast<std::uint32_t>(size + 11));
    return true;
}

} // namespace Media
