#pragma once

#include "media/codecs/WavSound.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CStream;

namespace Media {

// One channel of the SWF ADPCM decoder, and the decoding of whole ADPCM blocks into
// 16-bit PCM sounds.
class CAdpcmDecoder {
public:
    // Code size in bits, 2 to 5.
    explicit CAdpcmDecoder(int codeSize = 4);

    // Decodes one block (the data of an event sound, or of one stream block) from the
    // stream's position to its end. Null when the PCM cannot be kept.
    static std::unique_ptr<CWavSound> Decode(CStream* data, unsigned long rate, bool stereo);
    // Decodes the blocks of a stream sound, each with its own header, and joins their PCM.
    static std::unique_ptr<CWavSound> Decode(const std::vector<std::span<const std::uint8_t>>& blocks,
                                             unsigned long rate, bool stereo);
    // Appends the 16-bit little-endian samples of one block to `pcm`; false when the
    // PCM would grow past kMaxPcmBytes.
    static bool DecodeBlock(std::span<const std::uint8_t> block, bool stereo, std::vector<std::uint8_t>& pcm);

    // Starts a packet at its initial sample and step index.
    void Start(long sample, int stepIndex);
    // Decodes one code and answers the new sample.
    long MakeStep(long code);

private:
    int m_CodeSize;
    long m_Sample = 0;
    long m_Step = 0;
    int m_StepIndex = 0;
    const int* m_IndexTable;
};

} // namespace Media
