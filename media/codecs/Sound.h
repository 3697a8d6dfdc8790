#pragma once

#include "media/codecs/Media.h"

#include <cstdint>

namespace Media {

// The rates of the two-bit rate field of a movie's sound formats, in Hz.
inline constexpr std::uint32_t kSwfSoundRates[4] = {5500, 11025, 22050, 44100};

// A sound: how many samples each channel has, at which rate, in one or two channels.
class CSound : public CMedia {
public:
    CSound() = default;
    CSound(const CSound&) = default;
    CSound& operator=(const CSound&) = default;

    std::uint32_t GetSampleCount() const { return m_SampleCount; }
    std::uint32_t GetSampleRate() const { return m_SampleRate; }
    bool IsStereo() const { return m_Stereo; }
    int GetChannels() const { return m_Stereo ? 2 : 1; }

protected:
    std::uint32_t m_SampleCount = 0;
    std::uint32_t m_SampleRate = 0;
    bool m_Stereo = false;
};

} // namespace Media
