#pragma once

#include "LowCoreBase/base/Stream.h"
#include "media/codecs/Sound.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace Media {

// An MP3 sound kept as its whole MPEG audio frames, back to back, each with its header.
class CMp3Sound : public CSound {
public:
    enum Layer { LayerI = 0, LayerII = 1, LayerIII = 2 };
    enum Version { Mpeg1 = 0, Mpeg2 = 1, Mpeg25 = 2 };

    CMp3Sound() = default;
    CMp3Sound(const CMp3Sound&) = default;
    CMp3Sound& operator=(const CMp3Sound&) = default;

    // The bytes SWF puts before the MP3 data of a sound: DefineSound a 16-bit seek,
    // each stream block a 16-bit sample count and that seek.
    static constexpr std::size_t kEventPrefix = 2;
    static constexpr std::size_t kStreamBlockPrefix = 4;

    // Collects the frames from the stream's position to its end, skipping what lies
    // between them (the prefixes SWF puts before MP3 data). Always true.
    bool LoadFromStream(CStream* stream) override;
    // Collects the frames of the blocks of a sound, each block's `prefix` passed over:
    // a prefix may itself look like the start of a frame. False, and nothing kept,
    // when the blocks hold more than a sound may.
    bool LoadFromBlocks(const std::vector<std::span<const std::uint8_t>>& blocks, std::size_t prefix);
    // Writes the frame bytes; false when a write fails.
    bool SaveToStream(CStream* stream) override;

    // Parses the 4-byte frame header at the stream's position without moving it.
    bool ParseHeader(CStream* stream);
    // Reads at most `limit` bytes looking for a frame sync; on success the stream
    // stands on its first byte.
    bool FindSync(CStream* stream, int limit);

    // Decodes all kept frames to 16-bit PCM (interleaved when stereo, host byte order)
    // and writes it to `out`. False, and nothing written, when the decoder refuses the
    // data or a write fails.
    bool DecodeMp3Data(CStream* out) const;
    // The same PCM handed to `take` a piece at a time as it is decoded (a piece may end
    // inside a sample). False when the decoder refuses the data or `take` answers false.
    bool DecodeMp3Data(const std::function<bool(const char*, std::size_t)>& take) const;

    std::uint8_t* GetData() override { return m_Frames.m_Buffer.data(); }
    const std::uint8_t* GetData() const override { return m_Frames.m_Buffer.data(); }
    unsigned long GetDataSize() const override { return static_cast<unsigned long>(m_Frames.m_Buffer.size()); }

    // Fields of the last parsed header.
    std::uint16_t GetBitRate() const { return m_BitRate; }
    std::uint16_t GetFrameSize() const { return m_FrameSize; }
    std::uint16_t GetSamplesPerFrame() const { return m_SamplesPerFrame; }
    Layer GetLayer() const { return static_cast<Layer>(m_Layer); }
    Version GetVersion() const { return static_cast<Version>(m_Version); }
    bool HasProtection() const { return m_Protection != 0; }
    bool HasPadding() const { return m_Padding != 0; }

private:
    CMemoryStream m_Frames;
    std::uint16_t m_BitRate = 0;
    std::uint16_t m_FrameSize = 0;
    std::uint16_t m_SamplesPerFrame = 0;
    std::uint8_t m_Layer : 2 = 0;
    std::uint8_t m_Version : 3 = 0;
    std::uint8_t m_Protection : 1 = 0;
    std::uint8_t m_Padding : 1 = 0;
};

} // namespace Media
