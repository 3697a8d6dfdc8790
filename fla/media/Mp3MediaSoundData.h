#pragma once

#include "fla/media/MediaFactory.h"

#include "LowCoreBase/base/Interface.h"
#include "LowCoreBase/base/Stream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Media {
class CMp3Sound;
}

namespace Fla {

// Folds a sound's 16-bit samples (interleaved when stereo) into its wave print as they
// are decoded, so that a long sound is never held decoded: one byte a channel for every
// rate / 5500 samples, the high byte of their average moved into the unsigned range.
class CWavePrint {
public:
    // The print of a sound of `sampleCount` samples a channel at `rate`, appended to
    // `out` block by block; the caller may take the bytes out between pieces.
    CWavePrint(std::vector<std::uint8_t>& out, std::uint32_t rate, bool stereo, std::uint32_t sampleCount);

    std::uint32_t GetBlockCount() const { return m_Blocks; }
    // Takes the next samples; those past the last block are passed over.
    void Take(const std::int16_t* values, std::size_t count);
    // Takes the next samples as bytes in host order, as a decoder hands them over: a
    // piece may end inside a sample, whose first byte then waits for the next piece.
    void TakeBytes(const char* bytes, std::size_t count);
    // Ends the print: a block short of samples averages those it has, a block without
    // any reads 128.
    void Finish();

private:
    void Close();

    std::vector<std::uint8_t>& m_Out;
    std::uint32_t m_PerBlock;
    std::uint32_t m_Blocks;
    std::uint32_t m_Channels;
    std::uint32_t m_Done = 0;      // blocks appended
    std::uint64_t m_At = 0;        // values taken into the open block
    std::int64_t m_Sums[2] = {};
    std::int64_t m_Taken[2] = {};
    char m_Pending = 0;
    bool m_Split = false;
};

// A sound stored as its MP3 frames, a byte 1, and a wave print: one byte a channel for
// every few samples, from which the authoring tool draws the sound's waveform. The
// print is made from the frames as the payload is written: a long sound's print is
// many times the size of its frames.
class CMp3MediaSoundData : public CMediaData<CMediaSound> {
public:
    static constexpr MediaEncoding kKey = MediaEncodingMp3;

    static std::unique_ptr<CMediaData<CMediaSound>> Create(const CMediaData<CMediaSound>* prototype);

    void Write(CStream& out) const override;
    void Adopt(CMediaSound& item) override;

    // The rates a document stores MP3 sounds at: 11025, 22050 and 44100 Hz.
    static bool IsStorableRate(std::uint32_t rate);

    // Takes the sound's frames and checks that they decode (every byte of the print
    // is 128 when they do not). False, and the payload left as it was, for a sound
    // without frames or at a rate the document cannot store.
    bool SetSound(const Media::CMp3Sound& sound);

    // The wave print of 16-bit samples (interleaved when stereo) of a sound with
    // `sampleCount` samples a channel at `rate`; `blocks` receives the block count.
    static std::vector<std::uint8_t> WavePrint(const std::int16_t* pcm, std::size_t values, std::uint32_t rate,
                                               bool stereo, std::uint32_t sampleCount, std::uint32_t& blocks);

private:
    CMemoryStream m_Payload;          // the frames and the byte 1
    std::uint32_t m_SampleCount = 0;
    std::uint32_t m_DataSize = 0;     // bytes of MP3 frames
    std::uint32_t m_BlockCount = 0;   // of the wave print
    std::uint16_t m_SampleRate = 0;
    bool m_Stereo = false;
    bool m_Decodes = false;
};

// Makes the library item of an MP3 sound. A sound at a rate the document cannot store
// as MP3 is decoded, resampled to the nearest storable rate at or above it (44100 Hz
// at most) and stored as 16-bit PCM, with a warning; a sound without frames, or one that
// does not decode, gives no item and a warning.
CMediaSound* AdoptMp3Sound(CSoundFactory& sounds, const Media::CMp3Sound& sound, CInterface& messages);

} // namespace Fla
