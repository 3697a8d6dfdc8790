#pragma once

#include "LowCoreBase/base/Stream.h"
#include "media/codecs/Sound.h"

#include <cstdint>

namespace Media {

// Uncompressed PCM, read from and written as RIFF/WAVE.
class CWavSound : public CSound {
public:
    // A RIFF chunk header: four-character id, then a 32-bit little-endian size.
    struct WavChunk {
        char id[4] = {};
        std::uint32_t size = 0;

        bool Is(const char* name) const;
    };

    CWavSound() = default;
    CWavSound(const CWavSound&) = default;
    CWavSound& operator=(const CWavSound&) = default;

    // Reads a WAVE file from the stream's position: "RIFF", "WAVE", "fmt ", an
    // optional "fact", then "data", in exactly this order.
    bool LoadFromStream(CStream* stream) override;
    // Takes every byte from the stream's position to its end as PCM samples.
    bool LoadFromRawStream(CStream* stream, unsigned long rate, short bits, bool stereo);
    // Writes a 44-byte PCM WAVE header and the samples; false when a write fails.
    bool SaveToStream(CStream* stream) override;

    std::uint8_t* GetData() override { return m_Pcm.m_Buffer.data(); }
    const std::uint8_t* GetData() const override { return m_Pcm.m_Buffer.data(); }
    unsigned long GetDataSize() const override { return static_cast<unsigned long>(m_Pcm.m_Buffer.size()); }

    std::int16_t GetBitsPerSample() const { return m_BitsPerSample; }
    std::int16_t GetFormatTag() const { return m_FormatTag; }
    std::int16_t GetBlockAlign() const { return m_BlockAlign; }

    // The reader's steps; each is false when its bytes cannot all be read or its size rule fails.
    bool ReadChunk(CStream* stream, WavChunk& chunk);
    bool Read_fmt(CStream* stream, unsigned long size);
    bool Read_fact(CStream* stream, unsigned long size);
    bool Read_data(CStream* stream, unsigned long size);

private:
    CMemoryStream m_Pcm;
    std::int16_t m_BitsPerSample = 0;
    std::int16_t m_FormatTag = 0;
    std::int16_t m_BlockAlign = 0;
};

} // namespace Media
