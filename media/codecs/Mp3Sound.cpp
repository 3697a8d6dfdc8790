/*
 * Gathers MPEG audio frames from a stream or from SWF sound blocks into one memory buffer, and
 * passes that buffer to mpglib to get PCM. LoadFromStream goes frame by frame: ParseHeader reads
 * each 4-byte header without moving the stream and sets the frame size to read next. When a header
 * fails, FindSync and ParseHeader together look for the next readable one within a fixed window.
 */
#include "media/codecs/Mp3Sound.h"

#include "media/codecs/Mp3Decoder.h"

#include <vector>

namespace Media {

namespace {

// kbit/s by [row][layer][index]: row 0 MPEG-1, row 1 MPEG-2 and MPEG-2.5.
constexpr std::uint16_t kBitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};

constexpr std::uint32_t kSampleRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// How far past an unreadable header the loader looks for the next frame.
constexpr int kResyncLimit = 256;

} // namespace

bool CMp3Sound::ParseHeader(CStream* stream)
{
    std::uint8_t h[4];
    const long got = stream->Read(h, 4);
    // Seeking back by whatever was read, even after a short read, leaves the position unchanged on
    // every return.
    if (got > 0)
        stream->Seek(-got, CStream::Current);
    if (got != 4)
        return false;
    // The first eleven bits must all be set.
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return false;
    switch ((h[1] >> 3) & 3) {
    case 3: m_Version = Mpeg1; break;
    case 2: m_Version = Mpeg2; break;
    case 0: m_Version = Mpeg25; break;
    default: return false;
    }
    switch ((h[1] >> 1) & 3) {
    case 3: m_Layer = LayerI; break;
    case 2: m_Layer = LayerII; break;
    case 1: m_Layer = LayerIII; break;
    default: return false;
    }
    m_Protection = h[1] & 1;
    const int rateIndex = h[2] >> 4;
    // Indices 0 and 15 hold 0 in kBitRates; rejecting them keeps the frame size above zero.
    if (rateIndex == 0 || rateIndex == 15)
        return false;
    m_BitRate = kBitRates[m_Version == Mpeg1 ? 0 : 1][m_Layer][rateIndex];
    const int frequencyIndex = (h[2] >> 2) & 3;
    // Index 3 would run past the three columns of kSampleRates.
    if (frequencyIndex == 3)
        return false;
    m_SampleRate = kSampleRates[m_Version][frequencyIndex];
    m_Padding = (h[2] >> 1) & 1;
    m_Stereo = (h[3] >> 6) != 3;
    if (m_Layer == LayerI) {
        m_FrameSize = static_cast<std::uint16_t>((12000u * m_BitRate / m_SampleRate + m_Padding) * 4);
        m_SamplesPerFrame = 384;
    } else {
        // Integer division truncates: MPEG-1 Layer III at 128 kbit/s and 44100 Hz gives
        // 18432000/44100 = 417 bytes, or 418 with padding.
        std::uint32_t size = 144000u * m_BitRate / m_SampleRate;
        m_SamplesPerFrame = 1152;
        if (m_Layer == LayerIII && m_Version != Mpeg1) {
            // These frames carry half the samples, and so half the bytes.
            size /= 2;
            m_SamplesPerFrame = 576;
        }
        m_FrameSize = static_cast<std::uint16_t>(size + m_Padding);
    }
    return true;
}

bool CMp3Sound::FindSync(CStream* stream, int limit)
{
    std::uint8_t previous = 0;
    for (int read = 0; read < limit; ++read) {
        std::uint8_t byte = 0;
        if (stream->Read(&byte, 1) != 1)
            return false;
        if (read > 0 && previous == 0xFF && byte >= 0xE0) {
            // Backing up two bytes leaves the stream on the 0xFF, so ParseHeader reads the header
            // whole.
            stream->Seek(-2, CStream::Current);
            return true;
        }
        previous = byte;
    }
    return false;
}

bool CMp3Sound::LoadFromStream(CStream* stream)
{
    m_Frames.Clear();
    m_SampleCount = 0;
    std::vector<std::uint8_t> frame;
    while (!stream->IsAtEnd()) {
        if (!ParseHeader(stream)) {
            // Look for the next sync whose header reads, within the resync window. A
            // sync-like pair in the skipped bytes is passed over rather than ending the
            // sound there.
            long from = stream->Seek(1, CStream::Current);
            // Seek's result is taken as the new position, one byte past the failed header; the
            // window runs kResyncLimit bytes from there.
            const long windowEnd = from + kResyncLimit;
            bool found = false;
            while (from < windowEnd && FindSync(stream, static_cast<int>(windowEnd - from))) {
                if (ParseHeader(stream)) {
                    found = true;
                    break;
                }
                // Steps past the 0xFF of a sync whose header failed, so that FindSync does not
                // stop on it again.
                from = stream->Seek(1, CStream::Current);
            }
            // When no readable header turns up in the window, the sound ends with the frames kept
            // so far.
            if (!found)
                break;
        }
        frame.resize(m_FrameSize);
        // A frame cut short by the stream's end is dropped whole; the short-circuit skips its
        // write.
        if (stream->Read(frame.data(), m_FrameSize) != m_FrameSize
            || m_Frames.Write(frame.data(), m_FrameSize) != m_FrameSize)
            break;
        m_SampleCount += m_SamplesPerFrame;
    }
    return true;
}

bool CMp3Sound::LoadFromBlocks(const std::vector<std::span<const std::uint8_t>>& blocks, std::size_t prefix)
{
    CMemoryStream frames;
    for (std::span<const std::uint8_t> block : blocks) {
        if (block.size() <= prefix)
            continue;
        const long size = static_cast<long>(block.size() - prefix);
        // The block bodies are joined before parsing, so a frame split across two blocks is read
        // whole.
        if (frames.Write(block.data() + prefix, size) != size) {
            m_Frames.Clear();
            m_SampleCount = 0;
            return false;
        }
    }
    frames.Seek(0, CStream::Begin);
    return LoadFromStream(&frames);
}

bool CMp3Sound::SaveToStream(CStream* stream)
{
    const long size = m_Frames.GetSize();
    return size == 0 || stream->Write(m_Frames.m_Buffer.data(), size) == size;
}

bool CMp3Sound::DecodeMp3Data(CStream* out) const
{
    std::vector<char> pcm;
    // Decoding into a local buffer first leaves out untouched when the decoder fails.
    if (!mpglib::decode(m_Frames.m_Buffer.data(), static_cast<unsigned long>(m_Frames.m_Buffer.size()), pcm))
        return false;
    return out->Write(pcm.data(), static_cast<long>(pcm.size())) == static_cast<long>(pcm.size());
}

bool CMp3Sound::DecodeMp3Data(const std::function<bool(const char*, std::size_t)>& take) const
{
    return mpglib::decode(m_Frames.m_Buffer.data(), static_cast<unsigned long>(m_Frames.m_Buffer.size()), take);
}

} // namespace Media
