/*
 * Reads and writes the one header byte that FLV audio and video tags carry before their payload,
 * by packing and unpacking its bit fields. The base kind has no such byte, so its reads and writes
 * consume nothing.
 */
#include "media/codecs/FlvFrame.h"

#include "LowCoreBase/base/Stream.h"

namespace Media {

int CFlvFrame::ReadFrame(CStream*) { return 0; }

int CFlvFrame::WriteFrame(CStream*) const { return 0; }

int CFlvVideoFrame::ReadFrame(CStream* stream)
{
    std::uint8_t byte = 0;
    if (stream->Read(&byte, 1) != 1)
        return -1;
    // High nibble is the frame type, low nibble the codec id: 0x12 gives frame type 1 and codec 2.
    m_FrameType = byte >> 4;
    m_CodecId = byte & 0x0F;
    return 1;
}

int CFlvVideoFrame::WriteFrame(CStream* stream) const
{
    const auto byte = static_cast<std::uint8_t>((m_FrameType & 0x0F) << 4 | (m_CodecId & 0x0F));
    return stream->Write(&byte, 1) == 1 ? 1 : -1;
}

int CFlvAudioFrame::ReadFrame(CStream* stream)
{
    std::uint8_t byte = 0;
    if (stream->Read(&byte, 1) != 1)
        return -1;
    m_SoundFormat = byte >> 4;
    // Bits 2 and 3 index kRates: byte 0x2E gives format 2, index 3 (44100), 16-bit and mono.
    m_SampleRate = kRates[(byte >> 2) & 3];
    m_Is16Bit = (byte & 2) != 0;
    m_Stereo = (byte & 1) != 0;
    return 1;
}

int CFlvAudioFrame::WriteFrame(CStream* stream) const
{
    // Searches the rate table from the top for the exact rate; any rate not in it leaves index at
    // -1.
    int index = 3;
    while (index >= 0 && kRates[index] != m_SampleRate)
        --index;
    if (index < 0)
        return -1;
    const auto byte = static_cast<std::uint8_t>((m_SoundFormat & 0x0F) << 4 | index << 2 | (m_Is16Bit ? 2 : 0)
                                                | (m_Stereo ? 1 : 0));
    return stream->Write(&byte, 1) == 1 ? 1 : -1;
}

} // namespace Media
