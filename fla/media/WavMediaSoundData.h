#pragma once

#include "fla/media/Media.h"

#include "LowCoreBase/base/Stream.h"

#include <cstdint>
#include <memory>

namespace Media {
class CWavSound;
}

namespace Fla {

// A sound stored as raw PCM samples, without a header.
class CWavMediaSoundData : public CMediaData<CMediaSound> {
public:
    static constexpr MediaEncoding kKey = MediaEncodingWav;

    static std::unique_ptr<CMediaData<CMediaSound>> Create(const CMediaData<CMediaSound>* prototype);

    void Write(CStream& out) const override;
    void Adopt(CMediaSound& item) override;

    // Appends the sound's samples and takes its sample count, sample size, rate and
    // channels.
    void SetSound(const Media::CWavSound& sound);

    const std::vector<std::uint8_t>& GetPcm() const { return m_Pcm.m_Buffer; }

private:
    CMemoryStream m_Pcm;
    std::uint32_t m_SampleCount = 0;
    std::int32_t m_BitsPerSample = 0;
    // Hz; 32 bits, so that no rate a sound may carry is cut.
    std::uint32_t m_SampleRate = 0;
    bool m_Stereo = false;
};

} // namespace Fla
