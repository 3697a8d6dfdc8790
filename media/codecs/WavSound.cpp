/*
 * Reads uncompressed PCM from a RIFF/WAVE stream or from raw bytes into one memory buffer, and
 * writes it back behind a fixed PCM header. LoadFromStream reads the chunks in order. ReadChunk
 * takes each 8-byte chunk header and leaves the stream on the chunk's body. The Read_ step for
 * that chunk then consumes the body, so the next ReadChunk lands on the next header.
 */
#include "media/codecs/WavSound.h"

#include "media/codecs/ByteOrder.h"

#include <cstring>

namespace Media {

namespace {

// A "fmt " chunk must hold the sixteen bytes of the PCM format and stays below 128.
constexpr unsigned long kMinFmtSize = 16;
// Bounds the stack buffer in Read_fmt; a chunk's size must stay strictly below this value.
constexpr unsigned long kMaxFmtSize = 128;
constexpr std::uint32_t kPcmFormat = 1;
// The header is 12 bytes of RIFF header and form type, 8 + 16 bytes for the format chunk, and 8
// bytes for the data chunk header.
constexpr long kHeaderSize = 44;

long BytesLeft(CStream* stream)
{
    // Seeking by 0 from the current place gives the position; a position past the end is clamped
    // to 0.
    const long left = stream->GetSize() - stream->Seek(0, CStream::Current);
    return left > 0 ? left : 0;
}

} // namespace

bool CWavSound::WavChunk::Is(const char* name) const { return std::memcmp(id, name, 4) == 0; }

bool CWavSound::ReadChunk(CStream* stream, WavChunk& chunk)
{
    std::uint8_t raw[8];
    if (stream->Read(raw, 8) != 8)
        return false;
    std::memcpy(chunk.id, raw, 4);
    chunk.size = bytes::GetU32LE(raw + 4);
    return true;
}

bool CWavSound::Read_fmt(CStream* stream, unsigned long size)
{
    if (size < kMinFmtSize || size >= kMaxFmtSize)
        return false;
    std::uint8_t fmt[kMaxFmtSize];
    // The whole chunk is read, extra bytes included, so the stream ends on the next chunk header.
    if (stream->Read(fmt, static_cast<long>(size)) != static_cast<long>(size))
        return false;
    m_FormatTag = static_cast<std::int16_t>(bytes::GetU16LE(fmt));
    m_Stereo = bytes::GetU16LE(fmt + 2) == 2;
    m_SampleRate = bytes::GetU32LE(fmt + 4);
    m_BlockAlign = static_cast<std::int16_t>(bytes::GetU16LE(fmt + 12));
    m_BitsPerSample = static_cast<std::int16_t>(bytes::GetU16LE(fmt + 14));
    return true;
}

bool CWavSound::Read_fact(CStream* stream, unsigned long size)
{
    std::uint8_t value[4];
    if (size != 4 || stream->Read(value, 4) != 4)
        return false;
    m_SampleCount = bytes::GetU32LE(value);
    return true;
}

bool CWavSound::Read_data(CStream* stream, unsigned long size)
{
    // Files cut short (or written by streaming tools that never filled in the size)
    // keep the samples that are there.
    const unsigned long present = static_cast<unsigned long>(BytesLeft(stream));
    const unsigned long n = size < present ? size : present;
    if (n > static_cast<unsigned long>(CMemoryStream::kMaxSize))
        return false;
    if (m_SampleCount == 0)
        m_SampleCount = static_cast<std::uint32_t>(n >> ((m_Stereo ? 1 : 0) + (m_BitsPerSample > 8 ? 1 : 0)));
    m_Pcm.Clear();
    m_Pcm.SetSize(static_cast<long>(n));
    // SetSize may fall short of n, so the size is checked before reading into the buffer.
    if (m_Pcm.GetSize() != static_cast<long>(n))
        return false;
    return stream->Read(m_Pcm.m_Buffer.data(), static_cast<long>(n)) == static_cast<long>(n);
}

bool CWavSound::LoadFromStream(CStream* stream)
{
    WavChunk chunk;
    std::uint8_t wave[4];
    if (!ReadChunk(stream, chunk) || !chunk.Is("RIFF"))
        return false;
    if (stream->Read(wave, 4) != 4 || std::memcmp(wave, "WAVE", 4) != 0)
        return false;
    if (!ReadChunk(stream, chunk) || !chunk.Is("fmt ") || !Read_fmt(stream, chunk.size))
        return false;
    if (!ReadChunk(stream, chunk))
        return false;
    // The count is reset before the optional fact chunk, so a count from an earlier load never
    // survives, and Read_data derives one when fact is absent.
    m_SampleCount = 0;
    if (chunk.Is("fact")) {
        if (!Read_fact(stream, chunk.size) || !ReadChunk(stream, chunk))
            return false;
    }
    // Any other chunk between fmt and data, or after fact, fails the load.
    return chunk.Is("data") && Read_data(stream, chunk.size);
}

bool CWavSound::LoadFromRawStream(CStream* stream, unsigned long rate, short bits, bool stereo)
{
    // A sample of no bits has no size to count samples by.
    if (bits <= 0)
        return false;
    m_BitsPerSample = bits;
    m_Stereo = stereo;
    m_SampleRate = static_cast<std::uint32_t>(rate);
    const long size = BytesLeft(stream);
    // Bits round up to whole bytes: 12-bit stereo takes 2 * 2 = 4 bytes per frame. A trailing
    // partial frame is not counted.
    const unsigned long frameBytes = static_cast<unsigned long>((stereo ? 2 : 1) * ((bits + 7) / 8));
    m_SampleCount = static_cast<std::uint32_t>(static_cast<unsigned long>(size) / frameBytes);
    m_Pcm.Clear();
    m_Pcm.SetSize(size);
    if (m_Pcm.GetSize() != size)
        return false;
    return stream->Read(m_Pcm.m_Buffer.data(), size) == size;
}

bool CWavSound::SaveToStream(CStream* stream)
{
    const std::uint64_t size = m_Pcm.m_Buffer.size();
    // The RIFF size field holds the data size plus 36 and must fit in 32 bits.
    if (size > 0xFFFFFFFFu - (kHeaderSize - 8))
        return false;
    const std::uint32_t channels = m_Stereo ? 2 : 1;
    const std::uint32_t blockAlign = static_cast<std::uint32_t>((m_BitsPerSample + 7) / 8) * channels;
    std::uint8_t header[kHeaderSize];
    std::memcpy(header, "RIFF", 4);
    bytes::PutU32LE(header + 4, static_cast<std::uint32_t>(size + kHeaderSize - 8));
    std::memcpy(header + 8, "WAVEfmt ", 8);
    bytes::PutU32LE(header + 16, 16);
    bytes::PutU16LE(header + 20, kPcmFormat);
    bytes::PutU16LE(header + 22, channels);
    bytes::PutU32LE(header + 24, m_SampleRate);
    // For the byte rate, 44100 Hz times the 4-byte block of 16-bit stereo gives 176400.
    bytes::PutU32LE(header + 28, m_SampleRate * blockAlign);
    bytes::PutU16LE(header + 32, blockAlign);
    bytes::PutU16LE(header + 34, static_cast<std::uint32_t>(m_BitsPerSample));
    std::memcpy(header + 36, "data", 4);
    bytes::PutU32LE(header + 40, static_cast<std::uint32_t>(size));
    if (stream->Write(header, kHeaderSize) != kHeaderSize)
        return false;
    return size == 0 || stream->Write(m_Pcm.m_Buffer.data(), static_cast<long>(size)) == static_cast<long>(size);
}

} // namespace Media
