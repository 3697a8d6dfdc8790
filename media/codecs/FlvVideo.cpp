/*
 * Loads an FLV file into memory: the file header is checked and skipped, then each tag header
 * becomes a frame object, its own header byte is read, and the payload is appended to one shared
 * buffer at the offset the frame recorded. The picture size comes from the first video payload
 * that tells it, read per codec by small parsers that report whether the size was found, comes
 * later, is absent or is cut short. The count of video tags gives the duration.
 */
#include "media/codecs/FlvVideo.h"

#include "media/codecs/ByteOrder.h"
#include "media/codecs/FlvWriter.h"

namespace Media {

namespace {

// The FLV file header and tag header sizes in bytes; a 4-byte previous-tag size comes before each
// tag header.
constexpr long kHeadSize = 9;
constexpr long kTagHeaderSize = 11;

struct Size {
    std::int32_t width;
    std::int32_t height;
};

// Sorenson H.263 picture-size codes 2 to 6.
constexpr Size kH263Sizes[5] = {{352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}};

enum class Found {
    Size,       // the picture size was read
    NotYet,     // this payload does not tell it; a later one may
    NoSize,     // the payload declares no usable size
    TooShort,   // the payload ends before the size fields
};

Found SorensonSize(const std::uint8_t* p, std::size_t length, Size& size)
{
    if (length < 5)
        return Found::TooShort;
    // The 3-bit size code spans the low 2 bits of byte 3 and the top bit of byte 4; code 3 picks
    // kH263Sizes[1], 176 x 144.
    const int code = ((p[3] & 3) << 1) | (p[4] >> 7);
    switch (code) {
    case 0:
        if (length < 7)
            return Found::TooShort;
        // Code 0: width and height are 8 bits each, starting one bit into byte 4.
        size = {((p[4] & 0x7F) << 1) | (p[5] >> 7), ((p[5] & 0x7F) << 1) | (p[6] >> 7)};
        return Found::Size;
    case 1:
        if (length < 9)
            return Found::TooShort;
        // Code 1: the same layout with 16-bit fields, so two more bytes are needed.
        size = {((p[4] & 0x7F) << 9) | (p[5] << 1) | (p[6] >> 7), ((p[6] & 0x7F) << 9) | (p[7] << 1) | (p[8] >> 7)};
        return Found::Size;
    case 7:
        return Found::NoSize;
    default:
        size = kH263Sizes[code - 2];
        return Found::Size;
    }
}

// Screen video: 4 bits block width, 12 bits width, 4 bits block height, 12 bits height.
Found ScreenSize(const std::uint8_t* p, std::size_t length, Size& size)
{
    if (length < 4)
        return Found::TooShort;
    size = {((p[0] & 0x0F) << 8) | p[1], ((p[2] & 0x0F) << 8) | p[3]};
    return Found::Size;
}

// VP6: a crop byte (horizontal pixels in the high nibble, vertical in the low), for
// the alpha variant a 24-bit offset to the alpha data, then the VP6 frame. Only a key
// frame tells the size, in macroblocks.
Found Vp6Size(const std::uint8_t* p, std::size_t length, bool alpha, Size& size)
{
    // The payload starts with the crop byte, and for the alpha kind three more offset bytes, so
    // the VP6 frame begins 1 or 4 bytes in.
    const std::size_t frame = alpha ? 4 : 1;
    if (length < frame + 1)
        return Found::TooShort;
    const std::uint8_t* f = p + frame;
    // An inter frame carries no dimensions; the next video tag is tried.
    if (f[0] & 0x80)
        return Found::NotYet;
    if (length < frame + 2)
        return Found::TooShort;
    const bool separatedCoefficients = (f[0] & 1) != 0;
    const bool filterHeader = (f[1] & 0x06) != 0;
    // Two extra bytes lie before the dimensions unless the frame is plainly filtered with no
    // separate coefficients.
    const std::size_t dimensions = (separatedCoefficients || !filterHeader) ? 4 : 2;
    if (length < frame + dimensions + 2)
        return Found::TooShort;
    const int rows = f[dimensions];
    const int columns = f[dimensions + 1];
    if (rows == 0 || columns == 0)
        return Found::NoSize;
    // Macroblocks of 16 pixels minus the crop: 20 columns, 15 rows and crop byte 0x40 give 316 x
    // 240.
    size = {columns * 16 - (p[0] >> 4), rows * 16 - (p[0] & 0x0F)};
    return Found::Size;
}

} // namespace

void CFlvVideo::Reset()
{
    m_Frames.clear();
    m_Data.Clear();
    m_Duration = 0;
    m_Width = 0;
    m_Height = 0;
    m_CodecId = 0;
    m_VideoTags = 0;
    m_FirstAudioFrame = CFlvAudioFrame();
}

bool CFlvVideo::ReadHead(CStream* stream)
{
    // The current position is where the FLV file starts inside the stream.
    const long start = stream->Seek(0, CStream::Current);
    std::uint8_t head[kHeadSize];
    if (stream->Read(head, kHeadSize) != kHeadSize || head[0] != 'F' || head[1] != 'L' || head[2] != 'V')
        return false;
    // The header size counts from the file's own start, which need not be the stream's.
    const std::uint64_t dataStart = std::uint64_t(start) + bytes::GetU32BE(head + 5);
    // A header size pointing past the stream's end is refused before seeking.
    if (dataStart > static_cast<std::uint64_t>(stream->GetSize()))
        return false;
    return stream->Seek(static_cast<long>(dataStart), CStream::Begin) == static_cast<long>(dataStart);
}

std::unique_ptr<CFlvFrame> CFlvVideo::ReadFrame(CStream* stream)
{
    std::uint8_t previousSize[4];
    std::uint8_t header[kTagHeaderSize];
    if (stream->Read(previousSize, 4) != 4 || stream->Read(header, kTagHeaderSize) != kTagHeaderSize)
        return nullptr;
    // The 24-bit data size follows the tag type byte; the previous-tag size read first is not
    // checked.
    const std::uint32_t size = bytes::GetU24BE(header + 1);
    // The payload will be appended at the buffer's current end, so that end is its offset.
    const auto offset = static_cast<std::uint32_t>(m_Data.GetSize());
    switch (header[0]) {
    case CFlvFrame::KindAudio:
        return std::make_unique<CFlvAudioFrame>(offset, size);
    case CFlvFrame::KindVideo:
        // Counted here, so LoadFromStream sees 1 while handling the first video tag.
        ++m_VideoTags;
        return std::make_unique<CFlvVideoFrame>(offset, size);
    default:
        // Any other tag type, script data among them, keeps only offset and size.
        return std::make_unique<CFlvFrame>(offset, size);
    }
}

bool CFlvVideo::CalculateDimention(int codecId, const std::uint8_t* payload, std::size_t length)
{
    Size size{0, 0};
    Found result;
    switch (codecId) {
    case CFlvVideoFrame::CodecSorenson: result = SorensonSize(payload, length, size); break;
    case CFlvVideoFrame::CodecScreen:
    case CFlvVideoFrame::CodecScreen2: result = ScreenSize(payload, length, size); break;
    case CFlvVideoFrame::CodecVp6: result = Vp6Size(payload, length, false, size); break;
    case CFlvVideoFrame::CodecVp6Alpha: result = Vp6Size(payload, length, true, size); break;
    default: return true;
    }
    // NotYet falls through to true with the size untouched, so a later video tag is parsed again.
    if (result == Found::NoSize || result == Found::TooShort)
        return false;
    m_Width = size.width;
    m_Height = size.height;
    return true;
}

void CFlvVideo::SetFrameRate(double movieRate)
{
    // With the default rate, 120 video tags give 10 seconds.
    m_Duration = m_VideoTags / FlvFrameRate(movieRate);
}

bool CFlvVideo::LoadFromStream(CStream* stream)
{
    Reset();
    if (!ReadHead(stream))
        return false;
    for (;;) {
        std::unique_ptr<CFlvFrame> owned = ReadFrame(stream);
        // A short read of a tag header ends the file normally, so a truncated tail still loads.
        if (!owned) {
            SetFrameRate(kDefaultFlvFrameRate);
            return true;
        }
        CFlvFrame* frame = owned.get();
        m_Frames.push_back(std::move(owned));
        const int kind = frame->GetFrameKind();
        // An audio or video tag must at least hold its header byte.
        if (kind != CFlvFrame::KindOther && frame->GetSize() == 0)
            return false;
        const int consumed = frame->ReadFrame(stream);
        if (consumed < 0)
            return false;
        // The payload is the tag size minus the header byte the frame itself consumed.
        const long n = static_cast<long>(frame->GetSize()) - consumed;
        const long left = stream->GetSize() - stream->Seek(0, CStream::Current);
        if (n > left)
            return false;
        const long end = m_Data.GetSize();
        // Subtracting from kMaxSize keeps the check free of overflow in end + n.
        if (n > CMemoryStream::kMaxSize - end)
            return false;
        m_Data.SetSize(end + n);
        // The size is checked after SetSize as well, in case the buffer could not grow.
        if (m_Data.GetSize() != end + n || stream->Read(m_Data.m_Buffer.data() + end, n) != n)
            return false;
        // Keeps the memory stream's position at its end to match the buffer's contents.
        m_Data.Seek(0, CStream::End);
        // The first audio tag is copied by value, header fields included, since m_FirstAudioFrame
        // was reset to format -1.
        if (kind == CFlvFrame::KindAudio && m_FirstAudioFrame.GetSoundFormat() == -1)
            m_FirstAudioFrame = static_cast<const CFlvAudioFrame&>(*frame);
        if (kind == CFlvFrame::KindVideo) {
            const int codec = static_cast<const CFlvVideoFrame&>(*frame).GetCodecId();
            if (m_VideoTags == 1)
                m_CodecId = codec;
            // Only the first video payload that yields a size sets it; a payload cut short or
            // declaring no size fails the whole load.
            if (m_Width == 0 && n > 0 && !CalculateDimention(codec, m_Data.m_Buffer.data() + end, static_cast<std::size_t>(n)))
                return false;
        }
    }
}

// Nothing is written and the stream is left untouched.
bool CFlvVideo::SaveToStream(CStream*) { return false; }

} // namespace Media
