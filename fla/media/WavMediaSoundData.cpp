/*
 * Holds a sound as bare PCM bytes plus its format. SetSound fills both from a decoded wav sound,
 * Adopt copies the format onto the media item and names it, and Write emits only the samples. The
 * item therefore carries the format needed to read them.
 */
#include "fla/media/ParametrizedFactory.h"
#include "fla/media/WavMediaSoundData.h"

#include "media/codecs/WavSound.h"

#include <string>

namespace Fla {

std::unique_ptr<CMediaData<CMediaSound>> CWavMediaSoundData::Create(const CMediaData<CMediaSound>* prototype)
{
    return CreatePayload<CWavMediaSoundData>(prototype);
}

void CWavMediaSoundData::SetSound(const Media::CWavSound& sound)
{
    // Appends to the existing buffer while the format fields below are overwritten, so a second
    // call adds its samples under the latest sound's format.
    m_Pcm.m_Buffer.insert(m_Pcm.m_Buffer.end(), sound.GetData(), sound.GetData() + sound.GetDataSize());
    m_SampleCount = sound.GetSampleCount();
    m_BitsPerSample = sound.GetBitsPerSample();
    m_SampleRate = sound.GetSampleRate();
    m_Stereo = sound.IsStereo();
}

void CWavMediaSoundData::Adopt(CMediaSound& item)
{
    item.m_Name = "wav sound " + std::to_string(item.GetNumber());
    item.SetPayloadEncoding(MediaEncodingWav);
    item.m_BitsPerSample = m_BitsPerSample;
    item.m_SampleRate = static_cast<std::int32_t>(m_SampleRate);
    item.SetStereo(m_Stereo);
    item.m_SampleCount = m_SampleCount;
    item.m_DataSize = 0;
    item.m_BlockCount = 0;
}

void CWavMediaSoundData::Write(CStream& out) const
{
    out.WriteBytes(m_Pcm.m_Buffer.data(), m_Pcm.m_Buffer.size());
}

} // namespace Fla
